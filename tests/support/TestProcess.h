#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pemo::test
{
// A helper program of the tests started as a process of its own, with a pipe to its standard
// input and one from its standard output, for tests of what several processes do to one file
// or one library at the same moment. It gets this process's environment (the temporary home
// included) and none of the pipes of processes started before it. Its lines are read in
// TestProcess.cpp; starting, piping and ending it in one file per platform: posix_spawn on
// Linux, CreateProcessW on Windows (no shell either way).
class TestProcess
{
public:
    TestProcess (const std::string& program, const std::vector<std::string>& arguments);
    // Closes its input, so that a helper reading it ends, and waits until it has.
    ~TestProcess();

    TestProcess (const TestProcess&) = delete;
    TestProcess& operator= (const TestProcess&) = delete;

    bool started() const;

    // Writes the line and a line end to its input.
    void send (const std::string& line);

    // The next line it wrote, without its line end; empty once it has ended.
    std::string answer();

    // Ends it at once, as a crash or a killed host would, and waits until it has gone.
    void kill();

    // Closes its input and waits until it ends: its exit code, or -1 when it was killed or
    // never started.
    int wait();

    struct Platform;

private:
    // Appends the next piece of its output to pending: false once its output has ended (or it
    // never started). The platform's own.
    bool readMore();

    std::unique_ptr<Platform> platform;
    std::string pending;                   // what it wrote beyond the last line answered
    bool ended = false;
};
} // namespace pemo::test
