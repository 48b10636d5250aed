/*
 * Converts between a packed colour and its decimal channel texts, with red from bit 16, green from
 * bit 8 and blue from bit 0.
 */
#include "ui/dialogs/palette_name_fields.h"

void setPaletteFieldsColour(PaletteNameFields& fields, vorn::TBpp32 colour)
{
    auto channel = [colour](int shift) { return QString::number((colour >> shift) & 0xffu); };
    fields.red = channel(16);
    fields.green = channel(8);
    fields.blue = channel(0);
}

vorn::TBpp32 paletteColourFromFields(const PaletteNameFields& fields)
{
    auto channel = [](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok, 10);
        // A number beyond int fails to parse and gives 0; -1 gives 255.
        return ok ? static_cast<vorn::TBpp32>(value & 0xff) : 0u;
    };
    return 0xff000000u | channel(fields.red) << 16 | channel(fields.green) << 8 | channel(fields.blue);
}
