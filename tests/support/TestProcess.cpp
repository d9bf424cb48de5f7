/*
 * Cuts the helper's output into lines, calling the platform's readMore, which may block, only when
 * pending holds no whole line.
 */
#include "TestProcess.h"

namespace pemo::test
{
std::string TestProcess::answer()
{
    for (;;)
    {
        const auto end = pending.find ('\n');
        if (end != std::string::npos)
        {
            auto line = pending.substr (0, end);
            pending.erase (0, end + 1);
            // Drops the carriage return of a Windows line end.
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        if (ended || ! readMore())
        {
            ended = true;
            return {};
        }
    }
}
} // namespace pemo::test
