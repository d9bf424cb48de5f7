// The platform's root certificates on Linux: the system CA bundle.
#include "TrustAnchors.h"

#include <gtest/gtest.h>

namespace pemo::net
{
TEST (SystemRootStore, LoadsTheMachinesBundle)
{
    const auto path = findSystemCaBundle();
    ASSERT_FALSE (path.empty()) << "scripts/setup installs ca-certificates";

    mbedtls_x509_crt chain;
    mbedtls_x509_crt_init (&chain);
    EXPECT_EQ (loadTrustAnchors (chain, TlsConfig {}), "");
    int count = 0;
    for (auto* c = &chain; c != nullptr && c->version != 0; c = c->next)
        ++count;
    EXPECT_GT (count, 10);
    mbedtls_x509_crt_free (&chain);
}
} // namespace pemo::net
