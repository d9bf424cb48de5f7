#pragma once

#include <mbedtls/x509_crt.h>

#include <string>

namespace pemo::net
{
// Windows build only. Adds every X.509 certificate of the current user's "ROOT" system store
// that mbedTLS parses to chain; certificates it cannot parse are skipped. Empty on success,
// "cannot open Windows ROOT certificate store" when the store does not open, and
// "Windows ROOT certificate store held no usable certificates" when nothing was added.
std::string loadWindowsRootStore (mbedtls_x509_crt& chain);
} // namespace pemo::net
