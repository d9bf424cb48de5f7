/*
 * Upper-cases text one code point at a time through a UTF-8 locale of its own, leaving the
 * process's locale untouched.
 */
#include "UpperCase.h"

#include <locale.h>
#include <wctype.h>

namespace pemo::ui::update
{
juce::String upperCased (const juce::String& text)
{
    static const locale_t utf8Locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) 0);
    if (utf8Locale == (locale_t) 0)
        return text.toUpperCase();

    juce::String upper;
    upper.preallocateBytes (text.getNumBytesAsUTF8());
    // One character yields one: "ß" cannot become "SS".
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        upper += (juce::juce_wchar) towupper_l ((wint_t) *p, utf8Locale);
    return upper;
}
} // namespace pemo::ui::update
