/*
 * Adds the certificates of the Windows ROOT system store to an mbedTLS chain. An empty string
 * means at least one was parsed; otherwise the string says what failed.
 */
#include "TrustAnchors.h"
#include "WindowsRootStore.h"

#include <windows.h>
#include <wincrypt.h>

namespace pemo::net
{
std::string loadWindowsRootStore (mbedtls_x509_crt& chain)
{
    const HCERTSTORE store = CertOpenSystemStoreW (0, L"ROOT");
    if (store == nullptr)
        return "cannot open Windows ROOT certificate store";

    int added = 0;
    // Each call frees the context passed in as the previous one, so the loop releases nothing
    // itself.
    for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore (store, nullptr); certificate != nullptr;
         certificate = CertEnumCertificatesInStore (store, certificate))
    {
        if ((certificate->dwCertEncodingType & X509_ASN_ENCODING) != 0
            && mbedtls_x509_crt_parse_der (&chain, certificate->pbCertEncoded, certificate->cbCertEncoded) == 0)
            ++added;
    }
    CertCloseStore (store, 0);

    if (added == 0)
        return "Windows ROOT certificate store held no usable certificates";
    return {};
}

std::string loadPlatformRootStore (mbedtls_x509_crt& chain)
{
    return loadWindowsRootStore (chain);
}
} // namespace pemo::net
