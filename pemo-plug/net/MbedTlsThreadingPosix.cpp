#include "MbedTlsThreading.h"

namespace pemo::net
{
void installMbedTlsThreading()
{
}
} // namespace pemo::net
