/*
 * Starts the helper with CreateProcessW, talks to it through two anonymous pipes and collects its
 * exit code from the process handle. Platform keeps the handles, null meaning absent or closed.
 * The constructor holds a global lock from making the pipes until the helper's ends are closed
 * here, so two helpers started at once do not inherit each other's ends. Closing the input comes
 * before waiting, as the helper may read until its input ends.
 */
#include "TestProcess.h"

#include <windows.h>

#include <mutex>

namespace pemo::test
{
namespace
{
std::wstring widen (const std::string& utf8)
{
    const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring wide ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), wide.data(), length);
    return wide;
}

// One argument as the C runtime's command-line parser splits it again: in quotes, the
// backslashes before a quote (and before the closing one) doubled, a quote escaped.
void appendQuoted (std::wstring& line, const std::wstring& argument)
{
    line += L'"';
    std::size_t backslashes = 0;
    for (const auto c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. Before a quote,
        // one backslash becomes three: two stand for itself and the third escapes the quote.
        // Before any other character the count stays as it was, so C:\dir passes unchanged.
        line.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append (backslashes * 2, L'\\');
    line += L'"';
}

void closeHandle (HANDLE& handle)
{
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        CloseHandle (handle);
    // Nulling the handle makes another call do nothing, which the destructor relies on after an
    // explicit wait.
    handle = nullptr;
}

// Handles are inherited by every process made while they are inheritable: the child's ends
// are made so only while their own child is created, one at a time.
std::mutex creation;
} // namespace

struct TestProcess::Platform
{
    PROCESS_INFORMATION process {};
    HANDLE input = nullptr;                // its standard input
    HANDLE output = nullptr;               // its standard output
    int exitCode = -1;
    bool reaped = false;
    bool killed = false;

    int reap()
    {
        if (process.hProcess != nullptr && ! reaped)
        {
            WaitForSingleObject (process.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess (process.hProcess, &code);
            // TerminateProcess leaves an ordinary exit code behind, so the killed flag is what
            // turns it into -1.
            exitCode = killed ? -1 : static_cast<int> (code);
            reaped = true;
        }
        return exitCode;
    }
};

TestProcess::TestProcess (const std::string& program, const std::vector<std::string>& arguments)
    : platform (std::make_unique<Platform>())
{
    std::wstring commandLine;
    // The program comes first because the helper's runtime takes the first item as argv[0].
    appendQuoted (commandLine, widen (program));
    for (const auto& argument : arguments)
    {
        commandLine += L' ';
        appendQuoted (commandLine, widen (argument));
    }

    const std::lock_guard<std::mutex> lock (creation);
    SECURITY_ATTRIBUTES inheritable { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (! CreatePipe (&childInput, &platform->input, &inheritable, 0))
        return;
    if (! CreatePipe (&platform->output, &childOutput, &inheritable, 0))
    {
        closeHandle (childInput);
        closeHandle (platform->input);
        return;
    }
    // This process's ends stay its own.
    SetHandleInformation (platform->input, HANDLE_FLAG_INHERIT, 0);
    // If the helper inherited the write end of its own input, closing that end here would not end
    // the input and wait would hang.
    SetHandleInformation (platform->output, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle (STD_ERROR_HANDLE);
    const auto path = widen (program);
    // The command line is passed as a writable buffer because CreateProcessW may change it. TRUE
    // lets the helper inherit the handles, and the null environment gives it a copy of this
    // process's.
    if (! CreateProcessW (path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &platform->process))
        platform->process = {};
    // Once these copies are closed the helper alone holds its ends, so its exit ends the output
    // that readMore reads.
    closeHandle (childInput);
    closeHandle (childOutput);
    closeHandle (platform->process.hThread);
}

TestProcess::~TestProcess()
{
    // Must come before the process handle is closed, since reaping waits on that handle.
    wait();
    closeHandle (platform->output);
    closeHandle (platform->process.hProcess);
}

bool TestProcess::started() const
{
    return platform->process.hProcess != nullptr;
}

void TestProcess::send (const std::string& line)
{
    const auto text = line + "\n";
    for (std::size_t done = 0; platform->input != nullptr && done < text.size();)
    {
        DWORD written = 0;
        if (! WriteFile (platform->input, text.data() + done, (DWORD) (text.size() - done), &written, nullptr) || written == 0)
            return;
        // WriteFile reports how much it took; the loop sends the rest.
        done += written;
    }
}

bool TestProcess::readMore()
{
    if (platform->output == nullptr)
        return false;
    char buffer[512];
    DWORD got = 0;
    // A pipe whose writer has gone reports ERROR_BROKEN_PIPE: the end of its output.
    if (! ReadFile (platform->output, buffer, sizeof (buffer), &got, nullptr) || got == 0)
        return false;
    pending.append (buffer, got);
    return true;
}

void TestProcess::kill()
{
    if (platform->process.hProcess != nullptr && ! platform->reaped)
    {
        // Set before reaping, so the result is -1 and not the 255 passed below.
        platform->killed = true;
        TerminateProcess (platform->process.hProcess, 255);
    }
    platform->reap();
}

int TestProcess::wait()
{
    closeHandle (platform->input);
    return platform->reap();
}
} // namespace pemo::test
