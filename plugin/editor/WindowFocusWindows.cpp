// Win32 gives a window the focus as it is clicked, before the click reaches it.
#include "WindowFocus.h"

namespace skiv
{
namespace
{
class ClickedWindowFocus final : public HostWindowFocus
{
public:
    void pressed() override {}
};
} // namespace

std::unique_ptr<HostWindowFocus> HostWindowFocus::create (juce::Component&)
{
    return std::make_unique<ClickedWindowFocus>();
}
} // namespace skiv
