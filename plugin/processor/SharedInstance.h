#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace skiv
{
// The process-wide object of type T: the live one when some plug-in instance in this host
// process still holds it, else a new one from make(). The holder keeps only a weak pointer, so
// the last instance to let go destroys the object. Made inside the lock, so two processors
// created at once on two host threads share one. Whatever make() throws reaches the caller.
template <typename T, typename Make>
std::shared_ptr<T> sharedInstance (Make&& make)
{
    static juce::SpinLock lock;
    static std::weak_ptr<T> current;

    const juce::SpinLock::ScopedLockType scoped (lock);
    if (auto live = current.lock())
        return live;

    std::shared_ptr<T> made (make());
    current = made;
    return made;
}
} // namespace skiv
