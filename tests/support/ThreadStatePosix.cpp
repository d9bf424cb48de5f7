#include "ThreadState.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace pemo::test
{
ThreadId currentThreadId()
{
    return static_cast<ThreadId> (gettid());
}

bool isAsleep (ThreadId thread)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (thread) + "/stat");
    const std::string stat ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // "tid (name) S ...": the name may hold anything, the state follows its last parenthesis.
    const auto end = stat.rfind (')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}
} // namespace pemo::test
