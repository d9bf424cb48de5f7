#include "ScreenCapture.h"

#include "ComponentImages.h"
#include "PeerInput.h"

#include <windows.h>

namespace pemo::test
{
namespace
{
// Wine's own kernel32 export: the Linux path of a Windows one (empty outside Wine).
juce::String linuxPathOf (const juce::File& file)
{
    using UnixName = char* (CDECL*) (LPCWSTR);
    const auto kernel = GetModuleHandleW (L"kernel32.dll");
    const auto unixName = kernel != nullptr ? reinterpret_cast<UnixName> (GetProcAddress (kernel, "wine_get_unix_file_name")) : nullptr;
    if (unixName == nullptr)
        return {};
    char* path = unixName (file.getFullPathName().toWideCharPointer());
    if (path == nullptr)
        return {};
    const auto text = juce::String::fromUTF8 (path);
    HeapFree (GetProcessHeap(), 0, path);
    return text;
}
} // namespace

// Wine starts a Linux program (import) from a Windows one and shares the X display with it; the
// handle Wine gives for it never reports its end, so the picture tells: it is done once the file
// loads as a whole PNG.
juce::Image captureScreen (juce::Rectangle<int> area, const juce::String& name)
{
    const auto file = screenshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    const auto target = linuxPathOf (file);
    if (target.isEmpty())
        return {};

    juce::ChildProcess import;
    const juce::StringArray command { "/usr/bin/import", "-window", "root", "-crop",
                                      juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                                          + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                                      target };
    if (! import.start (command, 0))
        return {};
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;
    while (juce::Time::getMillisecondCounter() < giveUpAt)
    {
        if (file.existsAsFile())
            if (auto image = juce::ImageFileFormat::loadFrom (file); image.isValid())
                return image;
        // The message loop keeps running meanwhile: Wine hands a window's pixels to the X server
        // from it.
        runMessageLoopFor (20);
    }
    return {};
}
} // namespace pemo::test
