// The platform's root certificates on Windows: the current user's "ROOT" store, which Wine fills
// from the host's CA certificates. A CA is added to that store only under Wine, inside the Wine
// prefix of this program alone (scripts/wine-run); real Windows would ask the user first.
#include "Https.h"
#include "TlsTestServer.h"
#include "TrustAnchors.h"
#include "WindowsRootStore.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

namespace pemo::net
{
namespace
{
bool runsUnderWine()
{
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

int countOf (const mbedtls_x509_crt& chain)
{
    int count = 0;
    for (auto* c = &chain; c != nullptr && c->version != 0; c = c->next)
        ++count;
    return count;
}

std::string derOf (const std::string& pem)
{
    mbedtls_x509_crt chain;
    mbedtls_x509_crt_init (&chain);
    mbedtls_x509_crt_parse (&chain, reinterpret_cast<const unsigned char*> (pem.c_str()), pem.size() + 1);
    std::string der { reinterpret_cast<const char*> (chain.raw.p), chain.raw.len };
    mbedtls_x509_crt_free (&chain);
    return der;
}

bool addToRootStore (const std::string& pem)
{
    const auto der = derOf (pem);
    return CertAddEncodedCertificateToSystemStoreW (L"ROOT", reinterpret_cast<const BYTE*> (der.data()),
                                                    static_cast<DWORD> (der.size())) != 0;
}

// An empty CA-bundle path: the anchors come from the ROOT store.
TlsConfig fromTheRootStore()
{
    TlsConfig config;
    config.connectTimeoutSeconds = 5;
    config.timeoutSeconds = 5;
    return config;
}

Response get (const std::string& url)
{
    return request (Request { "GET", url, {}, {} }, fromTheRootStore());
}

std::string verificationFailedFor (const std::string& host)
{
    return "TLS certificate verification failed for " + host + " (a proxy or security product may be intercepting HTTPS)";
}
} // namespace

TEST (WindowsRootStore, HoldsTheCertificatesWineProvides)
{
    mbedtls_x509_crt chain;
    mbedtls_x509_crt_init (&chain);
    EXPECT_EQ (loadWindowsRootStore (chain), "");
    EXPECT_GT (countOf (chain), 10);
    mbedtls_x509_crt_free (&chain);

    mbedtls_x509_crt_init (&chain);
    EXPECT_EQ (loadTrustAnchors (chain, TlsConfig {}), "") << "an empty CA-bundle path reads the ROOT store";
    EXPECT_GT (countOf (chain), 10);
    mbedtls_x509_crt_free (&chain);
}

TEST (WindowsRootStore, TrustsACertificateAuthorityOnlyOnceItIsInTheStore)
{
    if (! runsUnderWine())
        GTEST_SKIP() << "adds a CA to the user's ROOT store: only inside a Wine prefix of its own";

    const auto& certificates = pemo::test::testCertificates();
    auto server = pemo::test::startTlsServer (certificates.localhost, pemo::test::respondWith (
        "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ntrusted"));
    auto stranger = pemo::test::startTlsServer (certificates.selfSigned, pemo::test::respondWith (
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nno"));

    EXPECT_EQ (get (server->url()).error, verificationFailedFor ("localhost")) << "the test CA is not in the store yet";

    ASSERT_TRUE (addToRootStore (certificates.authority.certificatePem)) << GetLastError();

    const auto response = get (server->url());
    EXPECT_TRUE (response.succeeded) << response.error;
    EXPECT_EQ (response.status, 200);
    EXPECT_EQ (response.body, "trusted");

    // A server whose CA is not in the store still fails, with the same words.
    EXPECT_EQ (get (stranger->url()).error, verificationFailedFor ("localhost"));
}
} // namespace pemo::net
