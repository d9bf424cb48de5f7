#include "ReplyReader.h"

#include <picojson.h>

namespace pemo::ui::update
{
namespace
{
using picojson::input;

constexpr int maxNesting = 100;

// picojson limits the nesting of arrays but not of objects, and parses recursively: a reply of
// deeply nested objects would overflow the worker's stack. Counts both, up to the end of the
// first value.
bool nestingWithinLimit (std::string_view json)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        const char c = json[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return false;
        }
        else if ((c == ']' || c == '}') && --depth <= 0)
        {
            return true;
        }
    }
    return true;
}

// The readers below are picojson parse contexts. Each one builds only what it is for; every
// value it has no use for goes through picojson's null context, which checks the syntax and
// keeps nothing.
template <typename Iter>
bool skipValue (input<Iter>& in)
{
    picojson::null_parse_context skipping;
    return picojson::_parse (skipping, in);
}

// Keeps a string or a boolean in target; any other value leaves it null.
class ScalarReader : public picojson::null_parse_context
{
public:
    explicit ScalarReader (picojson::value& targetToUse) : target (targetToUse) { target = picojson::value(); }

    bool set_bool (bool b)
    {
        target = picojson::value (b);
        return true;
    }

    template <typename Iter>
    bool parse_string (input<Iter>& in)
    {
        target = picojson::value (picojson::string_type, false);
        return picojson::_parse_string (target.get<std::string>(), in);
    }

private:
    picojson::value& target;
};

// One release object, cut down to the members asked for; anything else leaves target null.
class ManifestReader : public picojson::null_parse_context
{
public:
    ManifestReader (picojson::value& targetToUse, bool (*isMemberToKeep) (std::string_view))
        : target (targetToUse), isWanted (isMemberToKeep)
    {
    }

    bool parse_object_start()
    {
        target = picojson::value (picojson::object_type, false);
        return true;
    }

    template <typename Iter>
    bool parse_object_item (input<Iter>& in, const std::string& key)
    {
        if (! isWanted (key))
            return skipValue (in);

        // A member given twice counts with its last value, as in a tree picojson builds.
        ScalarReader reader (target.get<picojson::object>()[key]);
        return picojson::_parse (reader, in);
    }

    bool parse_object_stop() { return true; }

protected:
    picojson::value& target;
    bool (*isWanted) (std::string_view);
};

// The value of "data": an array hands each element on as it is read; an object is left in
// target for the caller to hand on.
class DataReader : public ManifestReader
{
public:
    DataReader (picojson::value& single, bool (*isMemberToKeep) (std::string_view),
                const std::function<void (const picojson::value&)>& onManifestToUse)
        : ManifestReader (single, isMemberToKeep), onManifest (onManifestToUse)
    {
    }

    bool parse_array_start()
    {
        isArray = true;
        return true;
    }

    template <typename Iter>
    bool parse_array_item (input<Iter>& in, std::size_t)
    {
        picojson::value manifest;
        ManifestReader reader (manifest, isWanted);
        if (! picojson::_parse (reader, in))
            return false;

        onManifest (manifest);
        return true;
    }

    bool parse_array_stop (std::size_t) { return true; }

    bool isArray = false;

private:
    const std::function<void (const picojson::value&)>& onManifest;
};

// The top level: "success" and "data"; every other member is skipped.
class ReplyReader : public picojson::null_parse_context
{
public:
    ReplyReader (bool (*isMemberToKeep) (std::string_view), const std::function<void (const picojson::value&)>& onManifestToUse)
        : isWanted (isMemberToKeep), onManifest (onManifestToUse)
    {
    }

    bool parse_object_start()
    {
        isObject = true;
        return true;
    }

    template <typename Iter>
    bool parse_object_item (input<Iter>& in, const std::string& key)
    {
        if (key == "success")
        {
            ScalarReader reader (success);
            return picojson::_parse (reader, in);
        }

        if (key != "data")
            return skipValue (in);

        // Which of two lists the server meant is anyone's guess.
        if (hasData)
            return false;
        hasData = true;

        picojson::value single;
        DataReader reader (single, isWanted, onManifest);
        if (! picojson::_parse (reader, in))
            return false;

        dataUsable = reader.isArray || single.is<picojson::object>();
        if (single.is<picojson::object>())
            onManifest (single);
        return true;
    }

    bool parse_object_stop() { return true; }

    bool isReleaseList() const
    {
        return isObject && success.is<bool>() && success.get<bool>() && dataUsable;
    }

private:
    bool (*isWanted) (std::string_view);
    const std::function<void (const picojson::value&)>& onManifest;
    bool isObject = false;
    bool hasData = false;
    bool dataUsable = false;
    picojson::value success;
};
} // namespace

bool readReleaseReply (std::string_view body,
                       bool (*isManifestMember) (std::string_view name),
                       const std::function<void (const picojson::value& manifest)>& onManifest)
{
    if (! nestingWithinLimit (body))
        return false;

    ReplyReader reader (isManifestMember, onManifest);
    std::string error;
    picojson::_parse (reader, body.begin(), body.end(), &error);
    return error.empty() && reader.isReleaseList();
}
} // namespace pemo::ui::update
