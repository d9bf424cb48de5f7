#pragma once

#include "Https.h"

#include <mbedtls/x509_crt.h>

#include <string>

namespace pemo::net
{
// The first existing system CA bundle file, or an empty text.
std::string findSystemCaBundle();

// The loaders fill chain with the certificates a verified handshake trusts. Each returns an
// empty text on success, otherwise the error meant for the user.

// config.caBundlePath when it is set, otherwise the platform's root certificates
// (loadPlatformRootStore).
std::string loadTrustAnchors (mbedtls_x509_crt& chain, const TlsConfig& config);

// The platform's root certificates, chosen by the build: on Linux the system CA bundle
// (loadSystemRootStore), on Windows the current user's "ROOT" store (loadWindowsRootStore in
// WindowsRootStore.h).
std::string loadPlatformRootStore (mbedtls_x509_crt& chain);

// A PEM bundle or one DER certificate. Strict: any certificate that does not parse fails the
// whole bundle, since the caller named exactly what to trust.
std::string loadCaBundle (mbedtls_x509_crt& chain, const TlsConfig& config);

// The system CA bundle (findSystemCaBundle unless another file is named). Tolerant: a
// certificate that does not parse is skipped, and only a bundle from which nothing loads fails.
std::string loadSystemRootStore (mbedtls_x509_crt& chain, const std::string& bundlePath = findSystemCaBundle());
} // namespace pemo::net
