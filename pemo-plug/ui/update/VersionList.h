#pragma once

#include "Release.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace picojson
{
class value;
}

namespace pemo::ui::update
{
// The comparison key of a version "YYYY.MM.B" (four digits, two digits, one or more digits):
// (year * 100 + month) * 1,000,000 + build, or -1 when the text is not such a version or its
// key does not fit 64 bits. Neither month nor build is range-checked.
std::int64_t versionKey (std::string_view version);

// One release from one JSON value; a value that is not an object gives an empty release.
Release parseVersionManifest (const picojson::value& value);

// The releases in the update service's reply that are newer than currentVersion, newest first
// (equal versions keep the reply's order), at most the 1,000 newest. Empty when the reply lists
// nothing newer; no value when the reply is not a readable release list ("success" not true,
// not JSON, no usable "data", or "data" twice) or currentVersion is not a version. The reply is
// read without being built whole, so its size bounds the time it takes but not the memory.
std::optional<std::vector<Release>> parseVersionList (std::string_view currentVersion, std::string_view body);
} // namespace pemo::ui::update
