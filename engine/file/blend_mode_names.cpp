/*
 * Wraps the shared blend mode table for the file format, so an unknown id or word falls back to a
 * valid value in both directions.
 */
#include "engine/file/blend_mode_names.h"

#include "engine/compose/blend_modes.h"

namespace vorn {

const char* StoredBlendModeName(int id)
{
    const char* name = BlendModeName(id);
    return name ? name : BlendModeName(kBlendNormal);
}

int ParseBlendMode(const std::string& name)
{
    // A name with a NUL inside is none of the 19.
    if (name.find('\0') != std::string::npos)
        return kBlendNormal;
    // The NUL test above must come first: c_str() would cut "through\0x" down to "through" and
    // match it.
    const int id = BlendModeFromName(name.c_str());
    return id < 0 ? kBlendNormal : id;
}

const char* TriStateName(int value)
{
    switch (value) {
    case kTriStateOn:
        return "on";
    case kTriStateOff:
        return "off";
    default:
        return "each";
    }
}

int ParseTriState(const std::string& name)
{
    if (name == "on")
        return kTriStateOn;
    if (name == "off")
        return kTriStateOff;
    return kTriStateEach;
}

} // namespace vorn
