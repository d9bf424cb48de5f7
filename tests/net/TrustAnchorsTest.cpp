/*
 * Writes certificate files into temporary folders and checks what the trust anchor loaders make of
 * them, by the error text, which is empty on success, and by the number of certificates in the
 * chain. A bundle named in the TlsConfig is strict: one malformed certificate fails all of it. The
 * system store is tolerant: it passes over malformed entries and fails when no usable one is left.
 * Both loaders turn away files that are not regular or are too large.
 */
#include "SpecialFiles.h"
#include "TemporaryHome.h"
#include "TlsTestServer.h"
#include "TrustAnchors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace pemo::net
{
namespace
{
struct Chain
{
    mbedtls_x509_crt crt;
    Chain() { mbedtls_x509_crt_init (&crt); }
    ~Chain() { mbedtls_x509_crt_free (&crt); }

    // An initialised chain has version 0, and the parser fills this head before it links further
    // certificates through next. Without the version check an empty chain would count as 1.
    int count() const
    {
        int n = 0;
        for (auto* c = &crt; c != nullptr && c->version != 0; c = c->next)
            ++n;
        return n;
    }
};

std::string writeFile (const std::string& name, const std::string& contents)
{
    const auto path = pemo::test::makeTemporaryFolder ("anchors") + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the contents are on file
    // before the path is returned.
    std::ofstream (path, std::ios::binary) << contents;
    return path;
}

const std::string& caPem() { return pemo::test::testCertificates().authority.certificatePem; }
const std::string& serverPem() { return pemo::test::testCertificates().localhost.certificatePem; }

// A certificate whose base64 body is damaged in the middle.
std::string damaged (std::string pem)
{
    pem[pem.size() / 2] = pem[pem.size() / 2] == 'A' ? 'B' : 'A';
    // "!" is not a base64 character, so the body cannot be decoded, while the BEGIN and END lines
    // stay whole and the entry is still found as a certificate.
    pem.insert (pem.size() / 2, "!!");
    return pem;
}

std::string derOf (const std::string& pem)
{
    Chain chain;
    // For PEM input mbedtls wants the terminating null counted in the length, hence the + 1.
    mbedtls_x509_crt_parse (&chain.crt, reinterpret_cast<const unsigned char*> (pem.c_str()), pem.size() + 1);
    return { reinterpret_cast<const char*> (chain.crt.raw.p), chain.crt.raw.len };
}

TlsConfig bundle (const std::string& path)
{
    TlsConfig config;
    config.caBundlePath = path;
    return config;
}

TEST (CaBundle, NamedBundleIsStrict)
{
    struct Case
    {
        const char* name;
        std::string contents;
        int certificates; // 0: the bundle fails
    };
    const Case cases[] = {
        { "two PEM certificates", caPem() + serverPem(), 2 },
        { "one DER certificate", derOf (caPem()), 1 },
        { "empty", "", 0 },
        { "not a certificate", "hello", 0 },
        { "one malformed among good ones", caPem() + damaged (serverPem()), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = writeFile ("bundle.pem", c.contents);
        Chain chain;
        const auto error = loadTrustAnchors (chain.crt, bundle (path));
        if (c.certificates == 0)
        {
            EXPECT_EQ (error, "failed to parse CA bundle: " + path);
        }
        else
        {
            EXPECT_EQ (error, "");
            EXPECT_EQ (chain.count(), c.certificates);
        }
    }

    Chain chain;
    EXPECT_EQ (loadCaBundle (chain.crt, bundle ("/nonexistent/bundle.pem")), "cannot open CA bundle: /nonexistent/bundle.pem");
}

TEST (CaBundle, OnlyARegularFileOfABundlesSizeIsRead)
{
    // No writer ever opens the pipe: a read that waited for one would hold up the update check,
    // and /dev/zero would be read until memory ran out.
    const auto folder = pemo::test::makeTemporaryFolder ("anchors");
    const auto pipe = folder + "/pipe.pem";
    const auto zero = folder + "/zero.pem";
    if (! pemo::test::makePipe (pipe) || ! pemo::test::makeLink ("/dev/zero", zero))
        GTEST_SKIP() << "no named pipes or links to devices here";
    // 4 << 20 is 4194304 bytes. This file exceeds that by the length of the certificate, the next
    // one is padded to exactly that size and must still load. The newlines follow a good
    // certificate, so size is the only thing wrong here.
    const auto huge = writeFile ("huge.pem", caPem() + std::string (4 << 20, '\n'));
    const auto largest = writeFile ("largest.pem", caPem() + std::string ((4 << 20) - caPem().size(), '\n'));

    for (const auto& path : { pipe, zero, huge, folder })
    {
        Chain chain;
        EXPECT_EQ (loadCaBundle (chain.crt, bundle (path)), "failed to parse CA bundle: " + path);
        Chain system;
        EXPECT_EQ (loadSystemRootStore (system.crt, path), "system CA bundle held no usable certificates: " + path);
    }
    Chain chain;
    EXPECT_EQ (loadCaBundle (chain.crt, bundle (largest)), "");
    EXPECT_EQ (chain.count(), 1);
}

TEST (SystemRootStore, IsTolerant)
{
    {
        // The damaged certificate comes first, so the loader has to carry on past it to find the
        // good one.
        const auto path = writeFile ("system.pem", damaged (serverPem()) + caPem());
        Chain chain;
        EXPECT_EQ (loadSystemRootStore (chain.crt, path), "");
        EXPECT_EQ (chain.count(), 1);
    }
    {
        const auto path = writeFile ("system.pem", damaged (caPem()));
        Chain chain;
        EXPECT_EQ (loadSystemRootStore (chain.crt, path), "system CA bundle held no usable certificates: " + path);
    }

    Chain chain;
    EXPECT_EQ (loadSystemRootStore (chain.crt, "/nonexistent/system.pem"), "cannot open system CA bundle: /nonexistent/system.pem");
    EXPECT_EQ (loadSystemRootStore (chain.crt, ""), "no system CA bundle found");
}
} // namespace
} // namespace pemo::net
