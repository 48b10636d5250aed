// The shortcut file "Shortcut.ini": one section per catalogue row with its id
// and combination.
#include "app/shortcut_table.h"

#include "app/key_text.h"
#include "app/settings_ini.h"
#include "engine/support/ini_rewrite.h"

#include <QFileInfo>
#include <QSettings>

using settings_ini::key;

bool ShortcutTable::save(const QString& path) const
{
    return vorn::RewriteIni(path, [this](QSettings& settings) {
        for (int n = 0; n < entries.size(); ++n) {
            const ShortcutEntry& row = entries.at(n);
            settings.setValue(key(n, "id"), row.id);
            settings.setValue(key(n, "key"), row.key);
            settings.setValue(key(n, "ctrl"), row.ctrl);
            settings.setValue(key(n, "shift"), row.shift);
            settings.setValue(key(n, "alt"), row.alt);
        }
    });
}

void ShortcutTable::load(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const auto settings = vorn::OpenIniForReading(path);
    if (!settings)
        return;
    // Read into a copy that takes the table's place only once the file is
    // read whole: a read that memory stopped leaves the combinations the
    // table had, not some of the file's on cleared rows.
    ShortcutTable loaded(*this);
    loaded.clearKeys();
    for (int n = 0;; ++n) {
        const QVariant id = settings->value(key(n, "id"));
        if (!id.isValid())
            break;
        ShortcutEntry entry(id.toString());
        entry.key = settings->value(key(n, "key")).toString();
        entry.ctrl = settings_ini::toBool(settings->value(key(n, "ctrl")), false);
        entry.shift = settings_ini::toBool(settings->value(key(n, "shift")), false);
        entry.alt = settings_ini::toBool(settings->value(key(n, "alt")), false);
        // The dialogs only ever store names of the key vocabulary; anything
        // else comes from a hand edit and could name a key the reserved check
        // does not recognise ("w" for W), so it gives no shortcut.
        if (!entry.key.isEmpty() && !isKeyName(entry.key)) {
            qWarning("Shortcut.ini: key \"%s\" of %s is not a key name; the command gets no shortcut",
                     qUtf8Printable(entry.key), qUtf8Printable(entry.id));
            entry.clearCombination();
        }
        loaded.assignKey(entry);
    }
    entries.swap(loaded.entries);
}
