#pragma once
// The palette entry dialog's fields, apart from the dialog, so that the
// palette list can hold its hook without it.
#include "engine/support/pixel_types.h"

#include <QString>

// The fields of the palette entry dialog, as text: the callers write the
// channels in decimal and read them back the same way.
struct PaletteNameFields {
    // A null name leaves the dialog's own initial name.
    QString name;
    QString red;
    QString green;
    QString blue;
};

// The colour's red, green and blue as decimal texts into the fields; the
// name is left as it is.
void setPaletteFieldsColour(PaletteNameFields& fields, vorn::TBpp32 colour);

// An opaque colour from the dialog's channel texts: each the lowest eight
// bits of its decimal value (300 gives 44), 0 when it is not a number.
vorn::TBpp32 paletteColourFromFields(const PaletteNameFields& fields);
