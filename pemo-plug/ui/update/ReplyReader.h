#pragma once

#include <functional>
#include <string_view>

namespace picojson
{
class value;
}

namespace pemo::ui::update
{
// Reads the update service's reply as it parses it, keeping none of it but what is asked for:
// a reply of millions of elements costs no more memory than one of a few. Nesting is limited
// to 100 levels; text after the first complete value is ignored.
//
// Each release object of the member "data" (each element of an array, or the object itself)
// goes to onManifest as soon as it is read, as an object that holds only those of its members
// that isManifestMember names and whose values are strings; an element that is no object
// arrives as null. Returns false when the reply is no release list: not JSON, not an object,
// "success" not the boolean true, "data" missing, given twice, or neither array nor object.
// onManifest may have been called by then.
bool readReleaseReply (std::string_view body,
                       bool (*isManifestMember) (std::string_view name),
                       const std::function<void (const picojson::value& manifest)>& onManifest);
} // namespace pemo::ui::update
