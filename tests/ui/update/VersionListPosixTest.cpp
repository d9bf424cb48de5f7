// An 8 MiB reply read under a limit of the address space (setrlimit in a death-test child):
// Linux only.
#include "VersionList.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace pemo::ui::update
{
namespace
{
rlim_t addressSpaceInUse()
{
    std::ifstream statm ("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t> (::sysconf (_SC_PAGESIZE));
}

// A reply whose "data" array repeats element until the body holds about 8 MiB, the most a
// response may hold.
std::string eightMebibyteReply (const std::string& element)
{
    std::string body = R"({"success": true, "data": [)" + element;
    while (body.size() < 8 * 1024 * 1024 - element.size() - 3)
        body += "," + element;
    return body + "]}";
}
} // namespace

TEST (ParseVersionList, AnEightMebibyteReplyIsReadInLittleMemory)
{
    // Read in a child process whose address space may grow by 32 MiB at most: beyond that an
    // allocation fails, and the child ends with a failure (or dies). Building the whole reply
    // as a tree took some 220 MiB.
    const std::string bodies[] = { eightMebibyteReply ("{}"), eightMebibyteReply (R"({"version": "2027.01.1"})"),
                                   eightMebibyteReply (R"({"version": "2027.01.1", "other": [[], {}, [], {}, []]})") };

    for (const auto& body : bodies)
    {
        EXPECT_EXIT (
            {
                rlimit limit {};
                limit.rlim_cur = limit.rlim_max = addressSpaceInUse() + 32 * 1024 * 1024;
                if (::setrlimit (RLIMIT_AS, &limit) != 0)
                    std::_Exit (2);

                const auto releases = parseVersionList ("2026.10.120", body);
                std::_Exit (releases && releases->size() <= 1000 ? 0 : 1);
            },
            ::testing::ExitedWithCode (0), "");
    }
}
} // namespace pemo::ui::update
