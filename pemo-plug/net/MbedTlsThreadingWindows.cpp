/*
 * Backs mbedTLS mutexes with critical sections through four callbacks that share each mutex's
 * is_valid flag: initialise sets it, release clears it, and lock and unlock return an error
 * without it. Constructing Installation registers the callbacks, which has to happen before
 * mbedTLS initialises its first mutex.
 */
#include "MbedTlsThreading.h"

#include <mbedtls/threading.h>

namespace pemo::net
{
namespace
{
void initialise (mbedtls_threading_mutex_t* mutex)
{
    if (mutex == nullptr)
        return;
    InitializeCriticalSection (&mutex->section);
    mutex->is_valid = 1;
}

void release (mbedtls_threading_mutex_t* mutex)
{
    if (mutex == nullptr || mutex->is_valid == 0)
        return;
    DeleteCriticalSection (&mutex->section);
    mutex->is_valid = 0;
}

int lock (mbedtls_threading_mutex_t* mutex)
{
    if (mutex == nullptr || mutex->is_valid == 0)
        return MBEDTLS_ERR_THREADING_BAD_INPUT_DATA;
    EnterCriticalSection (&mutex->section);
    return 0;
}

int unlock (mbedtls_threading_mutex_t* mutex)
{
    if (mutex == nullptr || mutex->is_valid == 0)
        return MBEDTLS_ERR_THREADING_BAD_INPUT_DATA;
    LeaveCriticalSection (&mutex->section);
    return 0;
}

// Undoes the installation when the module (or program) is unloaded.
struct Installation
{
    Installation() { mbedtls_threading_set_alt (initialise, release, lock, unlock); }
    ~Installation() { mbedtls_threading_free_alt(); }
};
} // namespace

void installMbedTlsThreading()
{
    // A function-local static is constructed once even with concurrent callers, so repeated calls
    // do not register again.
    static Installation installation;
}
} // namespace pemo::net
