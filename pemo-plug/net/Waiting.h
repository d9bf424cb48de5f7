#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// What every wait of the HTTPS client shares: resolving, connecting and the socket transport
// all sleep in short slices and look at their deadline and the cancellation test in between.
namespace pemo::net
{
using Clock = std::chrono::steady_clock;

// The longest one slice sleeps: a deadline or a cancellation is seen within it.
inline constexpr auto waitSlice = std::chrono::milliseconds (50);

// How long the next slice may sleep, in milliseconds: up to waitSlice, never past limit, and 0
// once limit has passed.
inline int sliceUntil (Clock::time_point limit)
{
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds> (limit - Clock::now());
    return static_cast<int> (std::clamp (remaining, std::chrono::milliseconds (0), waitSlice).count());
}

// Every cancellation test of the HTTPS client goes through here: an empty test never cancels.
inline bool pollCancelled (const std::function<bool()>& isCancelled)
{
    return isCancelled ? isCancelled() : false;
}
} // namespace pemo::net
