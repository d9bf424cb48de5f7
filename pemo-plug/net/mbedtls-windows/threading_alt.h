#pragma once

// The mutex type of mbedTLS's alternate threading layer in the Windows build: a critical
// section. The module installs the functions that work on it when it loads
// (installMbedTlsThreading); mbedTLS itself is built with this header.
// Winsock first: mbedTLS's socket layer includes it after this header.
#include <winsock2.h>
#include <windows.h>

typedef struct mbedtls_threading_mutex_t
{
    CRITICAL_SECTION section;
    // Nonzero between a successful init and the free: locking a mutex that never was
    // initialised fails instead of touching an empty section.
    char is_valid;
} mbedtls_threading_mutex_t;
