/*
 * Loads the CA bundle that findSystemCaBundle locates into the chain.
 */
#include "TrustAnchors.h"

namespace pemo::net
{
std::string loadPlatformRootStore (mbedtls_x509_crt& chain)
{
    return loadSystemRootStore (chain, findSystemCaBundle());
}
} // namespace pemo::net
