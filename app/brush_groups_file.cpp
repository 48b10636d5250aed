/*
 * Stores two tables as numbered sections, one for brush groups and one for brush sizes. Writing
 * numbers the entries from 0 without gaps, because reading counts up from 0 and stops at the first
 * missing key. Only the sizes have a built-in list to fall back on.
 */
#include "app/brush_groups_file.h"

#include "app/settings_ini.h"
#include "engine/support/ini_rewrite.h"

#include <QSettings>

using settings_ini::key;

std::vector<vorn::TBrushGroup> BrushGroupsFile::read() const
{
    std::vector<vorn::TBrushGroup> groups;
    const auto settings = vorn::OpenIniForReading(path_);
    if (!settings)
        return groups;
    // The key's presence decides, not its text, so a group with an empty name does not end the
    // list.
    for (int n = 0; settings->contains(key(n, "name")); ++n) {
        vorn::TBrushGroup group;
        group.name = settings->value(key(n, "name")).toString().toStdWString();
        group.expanded = settings_ini::toBool(settings->value(key(n, "expand")), true);
        groups.push_back(group);
    }
    return groups;
}

bool BrushGroupsFile::write(const std::vector<vorn::TBrushGroup>& groups) const
{
    return vorn::RewriteIni(path_, [&groups](QSettings& settings) {
        for (int n = 0; n < static_cast<int>(groups.size()); ++n) {
            const vorn::TBrushGroup& group = groups[static_cast<size_t>(n)];
            settings.setValue(key(n, "name"), QString::fromStdWString(group.name));
            settings.setValue(key(n, "expand"), group.expanded);
        }
    });
}

std::vector<double> defaultBrushSizeList()
{
    return {0.5, 0.7, 1, 1.5, 2, 3, 4, 5, 7, 10, 12, 15, 20, 25, 30, 40, 50, 70, 100, 150, 200, 300, 400, 500, 700, 1000};
}

std::vector<double> BrushSizesFile::read() const
{
    std::vector<double> sizes;
    if (const auto settings = vorn::OpenIniForReading(path_)) {
        for (int n = 0; settings->contains(key(n, "size")); ++n)
            sizes.push_back(settings_ini::toNumber(settings->value(key(n, "size")), 0.0));
    }
    // Covers a file that cannot be opened as well as one without a first size, so the result is
    // never empty.
    if (sizes.empty())
        sizes = defaultBrushSizeList();
    return sizes;
}

bool BrushSizesFile::write(const std::vector<double>& sizes) const
{
    return vorn::RewriteIni(path_, [&sizes](QSettings& settings) {
        for (int n = 0; n < static_cast<int>(sizes.size()); ++n)
            settings.setValue(key(n, "size"), sizes[static_cast<size_t>(n)]);
    });
}
