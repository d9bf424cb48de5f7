#include "UpperCase.h"

#include <windows.h>

namespace pemo::ui::update
{
// The whole text in UTF-16 through LCMapStringEx with the invariant locale, so letters outside
// the basic plane (surrogate pairs) are mapped as well.
juce::String upperCased (const juce::String& text)
{
    if (text.isEmpty())
        return text;

    const auto* wide = text.toWideCharPointer();
    const int length = static_cast<int> (wcslen (wide));
    const int needed = LCMapStringEx (LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide, length, nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0)
        return text.toUpperCase();

    juce::HeapBlock<wchar_t> upper (static_cast<size_t> (needed) + 1, true);
    if (LCMapStringEx (LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide, length, upper.get(), needed, nullptr, nullptr, 0) != needed)
        return text.toUpperCase();
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (upper.get())), static_cast<size_t> (needed));
}
} // namespace pemo::ui::update
