#include "TrustAnchors.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace pemo::net
{
namespace
{
// The whole file with one NUL appended and counted: mbedTLS takes a buffer as PEM only when
// the NUL is part of it.
std::optional<std::string> readForParsing (const std::string& path)
{
    // The path is UTF-8; on Windows a narrow name would be read in the host's code page.
    std::ifstream file (std::filesystem::path (std::u8string (path.begin(), path.end())), std::ios::binary);
    if (! file)
        return std::nullopt;

    std::string data { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
    if (file.bad())
        return std::nullopt;

    data.push_back ('\0');
    return data;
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
    const auto data = readForParsing (path);
    if (! data)
        return "cannot open CA bundle: " + path;

    // A positive result counts certificates that were skipped: that fails a named bundle too.
    if (parseInto (chain, *data) != 0 || ! holdsCertificate (chain))
        return "failed to parse CA bundle: " + path;

    return {};
}

std::string loadSystemRootStore (mbedtls_x509_crt& chain, const std::string& path)
{
    if (path.empty())
        return "no system CA bundle found";

    const auto data = readForParsing (path);
    if (! data)
        return "cannot open system CA bundle: " + path;

    if (parseInto (chain, *data) < 0 || ! holdsCertificate (chain))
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
        struct stat status {};
        if (::stat (path, &status) == 0)
            return path;
    }
    return {};
}
} // namespace pemo::net
