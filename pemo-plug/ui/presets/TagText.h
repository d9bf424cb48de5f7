#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pemo::ui::presets
{
// Tags are UTF-8 byte strings compared without regard to ASCII case, the way the preset index
// folds them: A-Z only, every other byte as it is, so no locale can change what matches.

// The text without leading and trailing space, tab, carriage return and line feed.
std::string trimSpace (std::string_view text);
// The same, in place: a text with nothing to trim is left as it is, with no copy made.
void trimSpaceInPlace (std::string& text);

bool sameTagIgnoringCase (std::string_view a, std::string_view b);

// Whether some tag of the list is the tag, ignoring ASCII case.
bool containsTagIgnoringCase (const std::vector<std::string>& tags, std::string_view tag);
} // namespace pemo::ui::presets
