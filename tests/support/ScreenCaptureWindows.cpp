#include "ScreenCapture.h"

#include "ComponentImages.h"
#include "PeerInput.h"

#include <windows.h>

#include <cstring>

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
// ends with the PNG's end chunk.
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
    // Only a whole file is handed to the PNG reader: libpng reports a damaged one with a
    // longjmp, which in a MinGW program ends the process instead of the read.
    static const unsigned char endOfPng[] = { 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82 };
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;
    while (juce::Time::getMillisecondCounter() < giveUpAt)
    {
        juce::MemoryBlock bytes;
        if (file.existsAsFile() && file.loadFileAsData (bytes) && bytes.getSize() > sizeof (endOfPng)
            && std::memcmp (static_cast<const char*> (bytes.getData()) + bytes.getSize() - sizeof (endOfPng), endOfPng, sizeof (endOfPng)) == 0)
            return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        // The message loop keeps running meanwhile: Wine hands a window's pixels to the X server
        // from it.
        runMessageLoopFor (20);
    }
    return {};
}
} // namespace pemo::test
