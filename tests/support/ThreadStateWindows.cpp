#include "ThreadState.h"

#include <windows.h>

namespace pemo::test
{
namespace
{
// Where a thread that waits stands: inside one of these system calls of ntdll (a critical
// section, a condition variable and a join all end in one of them; Sleep in NtDelayExecution).
// A stopped thread's context is the one it will go on with, so its instruction pointer lies in
// the call's short stub while the kernel (or Wine's server) keeps it waiting.
bool standsInAWaitCall (DWORD64 instruction)
{
    static const HMODULE ntdll = GetModuleHandleW (L"ntdll.dll");
    if (ntdll == nullptr)
        return false;
    for (const char* name : { "NtWaitForSingleObject", "NtWaitForMultipleObjects", "NtDelayExecution", "NtWaitForAlertByThreadId",
                              "NtWaitForKeyedEvent", "NtSignalAndWaitForSingleObject", "NtRemoveIoCompletion" })
    {
        const auto start = reinterpret_cast<DWORD64> (GetProcAddress (ntdll, name));
        if (start != 0 && instruction >= start && instruction < start + 32)
            return true;
    }
    return false;
}
} // namespace

ThreadId currentThreadId()
{
    return static_cast<ThreadId> (GetCurrentThreadId());
}

bool isAsleep (ThreadId thread)
{
    const HANDLE handle = OpenThread (THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, static_cast<DWORD> (thread));
    if (handle == nullptr)
        return false;
    bool asleep = false;
    if (SuspendThread (handle) != static_cast<DWORD> (-1))
    {
        CONTEXT context {};
        context.ContextFlags = CONTEXT_CONTROL;
        asleep = GetThreadContext (handle, &context) != 0 && standsInAWaitCall (context.Rip);
        ResumeThread (handle);
    }
    CloseHandle (handle);
    return asleep;
}
} // namespace pemo::test
