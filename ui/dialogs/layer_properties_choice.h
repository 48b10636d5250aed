#pragma once
// What the layer property dialog hands back when the user accepts it, apart
// from the dialog, so that the layer list can hold its hook without it.
#include "engine/support/pixel_types.h"

#include <QString>

struct LayerPropertiesChoice {
    QString name;
    bool draft = false;
    vorn::TBpp32 color = 0xff000000u;
    // The watercolour edge of 32-bit layers.
    int effect = 0;
    int edgeWidth = 3;
    int edgeAlpha = 255;
};
