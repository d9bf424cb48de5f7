/*
 * Builds an icon's outline from SVG path strings, parsing them anew on each call and handing the
 * caller a path of its own.
 */
#include "IconPaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace skiv
{
namespace
{
juce::Path fromSvg (std::initializer_list<const char*> pathData)
{
    juce::Path path;
    // Each string is parsed by itself, so a relative "m" at its start counts from the origin and
    // not from the end of the previous stroke.
    for (const char* data : pathData)
        path.addPath (juce::Drawable::parseSVGPath (data));
    return path;
}

// The literals join with nothing between them: a piece must end in a space, or the next must start
// with a command letter, or two numbers would merge.
constexpr const char* cogOutline =
    "M9.671 4.136a2.34 2.34 0 0 1 4.659 0 2.34 2.34 0 0 0 3.319 1.915 2.34 2.34 0 0 1 2.33 4.033 "
    "2.34 2.34 0 0 0 0 3.831 2.34 2.34 0 0 1-2.33 4.033 2.34 2.34 0 0 0-3.319 1.915 2.34 2.34 0 0 1-4.659 0 "
    "2.34 2.34 0 0 0-3.32-1.915 2.34 2.34 0 0 1-2.33-4.033 2.34 2.34 0 0 0 0-3.831A2.34 2.34 0 0 1 6.35 6.051"
    "a2.34 2.34 0 0 0 3.319-1.915";
} // namespace

juce::Path makeIconPath (int kind)
{
    switch (kind)
    {
        case undoIcon:
            return fromSvg ({ "M9 14 4 9l5-5", "M4 9h10.5a5.5 5.5 0 0 1 5.5 5.5a5.5 5.5 0 0 1-5.5 5.5H11" });
        case redoIcon:
            return fromSvg ({ "m15 14 5-5-5-5", "M20 9H9.5A5.5 5.5 0 0 0 4 14.5A5.5 5.5 0 0 0 9.5 20H13" });
        case settingsIcon:
        {
            auto path = fromSvg ({ cogOutline });
            // The hub is 6 wide from 9, which centres it on 12, the middle of the box.
            path.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
            return path;
        }
        case chevronLeftIcon:
            return fromSvg ({ "m15 18-6-6 6-6" });
        case chevronRightIcon:
            return fromSvg ({ "m9 18 6-6-6-6" });
        case saveIcon:
            return fromSvg ({ "M15.2 3a2 2 0 0 1 1.4.6l3.8 3.8a2 2 0 0 1 .6 1.4V19a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z",
                              "M17 21v-7a1 1 0 0 0-1-1H8a1 1 0 0 0-1 1v7",
                              "M7 3v4a1 1 0 0 0 1 1h7" });
        case headphonesIcon:
            return fromSvg ({ "M3 14h3a2 2 0 0 1 2 2v3a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-7a9 9 0 0 1 18 0v7a2 2 0 0 1-2 2h-1"
                              "a2 2 0 0 1-2-2v-3a2 2 0 0 1 2-2h3" });
        default:
            return {};
    }
}
} // namespace skiv
