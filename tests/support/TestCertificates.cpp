// Test certificates made at run time with mbedTLS: a CA, and server certificates for the
// good, wrong-host, expired and self-signed cases.
#include "TemporaryHome.h"
#include "TlsTestServer.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace pemo::test
{
namespace
{
// mbedTLS calls return 0 on success, so any other result stops the making of certificates with an
// exception that names the step.
void check (int result, const char* what)
{
    if (result != 0)
        throw std::runtime_error (std::string ("test certificate: ") + what + " failed");
}

// The random source behind key generation and signing. The generator keeps a pointer to the
// entropy context and draws on it again when it reseeds, so the two live together and the
// generator is freed first.
struct Random
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;

    Random()
    {
        mbedtls_entropy_init (&entropy);
        mbedtls_ctr_drbg_init (&drbg);
        check (mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy, nullptr, 0), "seeding");
    }

    ~Random()
    {
        mbedtls_ctr_drbg_free (&drbg);
        mbedtls_entropy_free (&entropy);
    }
};

// Owns one P-256 key pair. The certificate writer refers to pk by pointer, so a Key must stay
// alive until the certificates that use it are written.
struct Key
{
    mbedtls_pk_context pk;

    explicit Key (Random& random)
    {
        mbedtls_pk_init (&pk);
        // Setup allocates the elliptic-curve context that mbedtls_pk_ec returns on the next line,
        // so it has to come before key generation.
        check (mbedtls_pk_setup (&pk, mbedtls_pk_info_from_type (MBEDTLS_PK_ECKEY)), "key setup");
        check (mbedtls_ecp_gen_key (MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec (pk), mbedtls_ctr_drbg_random, &random.drbg),
               "key generation");
    }

    ~Key() { mbedtls_pk_free (&pk); }

    std::string pem()
    {
        std::vector<unsigned char> buffer (4096);
        check (mbedtls_pk_write_key_pem (&pk, buffer.data(), buffer.size()), "key encoding");
        // The PEM writer ends its text with a null, so the string stops there and not at the
        // buffer's 4096 bytes.
        return reinterpret_cast<const char*> (buffer.data());
    }
};

// Times are written as YYYYMMDDhhmmss in UTC: "20210101000000" is midnight at the start of 1
// January 2021.
struct Validity
{
    const char* notBefore;
    const char* notAfter;
};

constexpr Validity current { "20200101000000", "20991231235959" };
constexpr Validity expiredIn2021 { "20200101000000", "20210101000000" };

// Puts the subject's public key and name into a certificate and signs it with the issuer's private
// key. Passing the same key and name for both makes it self-signed, which is how the authority
// itself is made.
std::string makeCertificate (Random& random, Key& subjectKey, const char* subject, Key& issuerKey, const char* issuer,
                             bool isAuthority, Validity validity, int serialNumber)
{
    mbedtls_x509write_cert certificate;
    mbedtls_x509write_crt_init (&certificate);
    mbedtls_mpi serial;
    mbedtls_mpi_init (&serial);

    mbedtls_x509write_crt_set_version (&certificate, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg (&certificate, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_subject_key (&certificate, &subjectKey.pk);
    mbedtls_x509write_crt_set_issuer_key (&certificate, &issuerKey.pk);
    check (mbedtls_mpi_lset (&serial, serialNumber), "serial");
    check (mbedtls_x509write_crt_set_serial (&certificate, &serial), "serial");
    check (mbedtls_x509write_crt_set_subject_name (&certificate, subject), "subject");
    check (mbedtls_x509write_crt_set_issuer_name (&certificate, issuer), "issuer");
    check (mbedtls_x509write_crt_set_validity (&certificate, validity.notBefore, validity.notAfter), "validity");
    // The -1 sets no limit on the length of the chain below an authority.
    check (mbedtls_x509write_crt_set_basic_constraints (&certificate, isAuthority ? 1 : 0, -1), "constraints");
    if (isAuthority)
        check (mbedtls_x509write_crt_set_key_usage (&certificate, MBEDTLS_X509_KU_KEY_CERT_SIGN | MBEDTLS_X509_KU_CRL_SIGN),
               "key usage");

    std::vector<unsigned char> buffer (4096);
    // The signature is computed here, not in the setters above, so both keys must still exist; the
    // generator supplies the randomness for it.
    check (mbedtls_x509write_crt_pem (&certificate, buffer.data(), buffer.size(), mbedtls_ctr_drbg_random, &random.drbg),
           "certificate encoding");

    mbedtls_mpi_free (&serial);
    mbedtls_x509write_crt_free (&certificate);
    return reinterpret_cast<const char*> (buffer.data());
}

TestCertificates makeTestCertificates()
{
    Random random;
    Key authorityKey (random);
    Key serverKey (random);
    Key selfSignedKey (random);

    constexpr const char* authorityName = "CN=Pemo Test CA,O=Pemo Tests";
    constexpr const char* localhostName = "CN=localhost,O=Pemo Tests";

    TestCertificates certificates;
    certificates.authority = { makeCertificate (random, authorityKey, authorityName, authorityKey, authorityName, true, current, 1),
                               authorityKey.pem() };

    // One server key serves three certificates, so they differ only in name, validity and serial
    // number. The serials 2, 3 and 4 keep them distinct under one issuer, whose own certificate
    // has 1.
    const auto serverKeyPem = serverKey.pem();
    certificates.localhost = { makeCertificate (random, serverKey, localhostName, authorityKey, authorityName, false, current, 2),
                               serverKeyPem };
    // Signed by the authority and within its dates, so the host name is the one thing a client can
    // object to.
    certificates.wrongHost = { makeCertificate (random, serverKey, "CN=wrong-host.invalid,O=Pemo Tests", authorityKey,
                                                authorityName, false, current, 3),
                               serverKeyPem };
    certificates.expired = { makeCertificate (random, serverKey, localhostName, authorityKey, authorityName, false,
                                              expiredIn2021, 4),
                             serverKeyPem };
    // Has the right name and dates but is signed by its own key, so a client that trusts only the
    // authority finds no chain to it.
    certificates.selfSigned = { makeCertificate (random, selfSignedKey, localhostName, selfSignedKey, localhostName, false,
                                                 current, 5),
                                selfSignedKey.pem() };

    certificates.caBundlePath = makeTemporaryFolder ("test-ca") + "/ca.pem";
    // The unnamed stream is flushed and closed at the end of this statement, so the bundle is
    // complete before its path is handed out.
    std::ofstream (certificates.caBundlePath, std::ios::binary) << certificates.authority.certificatePem;
    return certificates;
}
} // namespace

const TestCertificates& testCertificates()
{
    // Made on the first call and kept for the whole process, so every caller sees the same keys
    // and the same bundle file.
    static const TestCertificates certificates = makeTestCertificates();
    return certificates;
}
} // namespace pemo::test
