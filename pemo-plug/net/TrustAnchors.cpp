#include "TrustAnchors.h"

#include "ReadFile.h"

namespace pemo::net
{
namespace
{
// A bundle holds some hundred certificates in a few hundred kilobytes.
constexpr std::size_t maximumBundleBytes = 4 << 20;

enum class Reading
{
    read,
    cannotOpen,                            // missing, or not allowed
    unusable,                              // no regular file (a pipe, a device), or far too large
};

// The whole file with one NUL appended and counted: mbedTLS takes a buffer as PEM only when
// the NUL is part of it. Only a regular file is opened, and read no further than a bundle goes.
Reading readForParsing (const std::string& path, std::string& data)
{
    auto read = pemo::files::readRegularFile (path, maximumBundleBytes);
    switch (read.outcome)
    {
        case pemo::files::ReadOutcome::read: break;
        case pemo::files::ReadOutcome::notRegular:
        case pemo::files::ReadOutcome::tooLarge: return Reading::unusable;
        case pemo::files::ReadOutcome::missing:
        case pemo::files::ReadOutcome::failed: return Reading::cannotOpen;
    }
    data = std::move (read.bytes);
    data.push_back ('\0');
    return Reading::read;
}

int parseInto (mbedtls_x509_crt& chain, const std::string& data)
{
    return mbedtls_x509_crt_parse (&chain, reinterpret_cast<const unsigned char*> (data.data()), data.size());
}

bool holdsCertificate (const mbedtls_x509_crt& chain)
{
    return chain.version != 0;
}
} // namespace

std::string loadTrustAnchors (mbedtls_x509_crt& chain, const TlsConfig& config)
{
    return config.caBundlePath.empty() ? loadPlatformRootStore (chain) : loadCaBundle (chain, config);
}

std::string loadCaBundle (mbedtls_x509_crt& chain, const TlsConfig& config)
{
    const auto& path = config.caBundlePath;
    std::string data;
    const auto reading = readForParsing (path, data);
    if (reading == Reading::cannotOpen)
        return "cannot open CA bundle: " + path;

    // A positive result counts certificates that were skipped: that fails a named bundle too.
    if (reading == Reading::unusable || parseInto (chain, data) != 0 || ! holdsCertificate (chain))
        return "failed to parse CA bundle: " + path;

    return {};
}

std::string loadSystemRootStore (mbedtls_x509_crt& chain, const std::string& path)
{
    if (path.empty())
        return "no system CA bundle found";

    std::string data;
    const auto reading = readForParsing (path, data);
    if (reading == Reading::cannotOpen)
        return "cannot open system CA bundle: " + path;

    if (reading == Reading::unusable || parseInto (chain, data) < 0 || ! holdsCertificate (chain))
        return "system CA bundle held no usable certificates: " + path;

    return {};
}

std::string findSystemCaBundle()
{
    for (const char* path : { "/etc/ssl/cert.pem",
                              "/etc/ssl/certs/ca-certificates.crt",
                              "/etc/pki/tls/certs/ca-bundle.crt",
                              "/etc/ssl/ca-bundle.pem" })
    {
        if (pemo::files::statusOf (path).kind != pemo::files::FileKind::missing)
            return path;
    }
    return {};
}
} // namespace pemo::net
