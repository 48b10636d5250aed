/*
 * Stores a colour list as numbered INI sections and reads it back. Each colour is packed as
 * 0xAARRGGBB; writing splits it into three channel bytes and reading joins them again with full
 * alpha, so an entry's own alpha does not survive a round trip. Both directions use the same shift
 * constants, which keeps them in step.
 */
#include "app/palette_file.h"

#include "app/settings_ini.h"
#include "engine/support/ini_rewrite.h"

#include <QSettings>

using settings_ini::key;

namespace {

// Channel shifts within a TBpp32 (bytes blue, green, red, alpha in memory).
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 0;

unsigned channelOf(const QSettings& settings, int n, const char* name)
{
    // Reinterpreting through unsigned keeps the lowest eight bits of
    // negative values too.
    return static_cast<unsigned>(settings.value(key(n, name), 0).toInt()) & 0xffu;
}

} // namespace

std::vector<vorn::CMangaPalette> PaletteFile::read() const
{
    std::vector<vorn::CMangaPalette> entries;
    const auto settings = vorn::OpenIniForReading(path_);
    if (!settings)
        return entries;
    for (int n = 0; settings->contains(key(n, "name")); ++n) {
        vorn::CMangaPalette entry;
        entry.name = settings->value(key(n, "name")).toString().toStdWString();
        // r 18, g 52 and b 86 give 0xff123456.
        entry.color = 0xff000000u | (channelOf(*settings, n, "r") << kRedShift)
            | (channelOf(*settings, n, "g") << kGreenShift) | (channelOf(*settings, n, "b") << kBlueShift);
        entries.push_back(entry);
    }
    return entries;
}

bool PaletteFile::write(const std::vector<vorn::CMangaPalette>& entries) const
{
    return vorn::RewriteIni(path_, [&entries](QSettings& settings) {
        // Sections are numbered from 0 without gaps, because read() stops at the first number that
        // has no name.
        for (int n = 0; n < static_cast<int>(entries.size()); ++n) {
            const vorn::CMangaPalette& entry = entries[static_cast<size_t>(n)];
            settings.setValue(key(n, "name"), QString::fromStdWString(entry.name));
            // The variant holds a uchar, and the toInt in channelOf turns it back into a number.
            const auto byteOf = [&](int shift) {
                return QVariant::fromValue<uchar>((entry.color >> shift) & 0xffu);
            };
            settings.setValue(key(n, "r"), byteOf(kRedShift));
            settings.setValue(key(n, "g"), byteOf(kGreenShift));
            settings.setValue(key(n, "b"), byteOf(kBlueShift));
        }
    });
}
