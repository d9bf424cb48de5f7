#pragma once

// The plug-in's identity as hosts, preset files and the update service see it.
namespace skiv::info
{
inline constexpr const char* productName = "Pemo Skiv";
inline constexpr const char* companyName = "Pemo Synthesizer";
inline constexpr const char* productSlug = "pemo-skiv";
inline constexpr const char* version = "2026.10.120";

// The origin of the maker's update service. The real address is not known here: this is a
// made-up host under the reserved ".invalid" domain, which never resolves, so every check
// fails quietly until the real one is filled in.
inline constexpr const char* updateServiceUrl = "https://updates.pemo-synthesizer.invalid";

// The maker's community chat, which the settings panel's "SUPPORT" opens. Not known here either:
// a made-up address under ".invalid" like the one above.
inline constexpr const char* supportUrl = "https://community.pemo-synthesizer.invalid/";
} // namespace skiv::info
