#pragma once

namespace pemo::net
{
// Starts Winsock 2.2 once per process (a thread-safe function-local static). Its result is not
// consulted: a failed start shows up as a lookup or socket that fails.
void startWinsock();
} // namespace pemo::net
