#pragma once

// The plug-in's identity as hosts, preset files and the update service see it.
namespace skiv::info
{
inline constexpr const char* productName = "Pemo Skiv";
inline constexpr const char* companyName = "Pemo Synthesizer";
inline constexpr const char* productSlug = "pemo-skiv";
inline constexpr const char* version = "2026.10.120";
} // namespace skiv::info
