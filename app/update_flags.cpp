/*
 * Spells a flag word by walking a fixed table, which also sets the order of the names.
 */
#include "app/update_flags.h"

QString updateFlagNames(int flags)
{
    struct Named {
        int bit;
        const char* name;
    };
    static constexpr Named kNamed[] = {
        {UpdateFlags::CHILD, "CHILD, "},       {UpdateFlags::CHILD_R, "CHILD_R, "},
        {UpdateFlags::LAYER, "LAYER, "},       {UpdateFlags::LAYER_R, "LAYER_R, "},
        {UpdateFlags::NAVI, "NAVI, "},         {UpdateFlags::NAVI_R, "NAVI_R, "},
        {UpdateFlags::COLOR, "COLOR, "},       {UpdateFlags::COLOR_R, "COLOR_R, "},
        {UpdateFlags::MU_LAYERACTIVE, "MU_LAYERACTIVE, "},
    };
    QString text;
    // A name is added when its mask shares a bit with the flags; zero gives an empty text, and the
    // last separator stays.
    for (const Named& named : kNamed)
        if (flags & named.bit)
            text += QLatin1String(named.name);
    return text;
}
