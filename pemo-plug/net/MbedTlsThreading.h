#pragma once

namespace pemo::net
{
// Gives mbedTLS the platform's locks, once per module load, before any request can run; the
// HTTPS unit calls it from its static initialisation. On Windows mbedTLS is built with the
// alternate threading layer (mbedtls-windows/threading_alt.h): its mutexes become critical
// sections, and mbedtls_threading_free_alt runs when the module is unloaded. On Linux mbedTLS
// uses pthreads itself and this does nothing.
void installMbedTlsThreading();
} // namespace pemo::net
