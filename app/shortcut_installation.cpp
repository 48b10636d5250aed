/*
 * Puts the combinations of the shortcut table on the program's menu actions. Each row id is turned
 * into an object name, the lookup finds the action by it, and the row's text is parsed into a key
 * sequence. A row without an action or without a usable combination is skipped. For a changed
 * table the old shortcuts have to be cleared first.
 */
#include "app/shortcut_installation.h"

#include "app/key_text.h"
#include "app/shortcut_table.h"

#include <QAction>
#include <QKeySequence>

namespace {

struct RenamedAction {
    const char* id;
    const char* actionName;
};

// Holds the ids whose action name is not "action_" plus the id; "ToolDivide" is listed for its
// lower-case "t".
constexpr RenamedAction kRenamedActions[] = {
    {"EditTrim", "action_EditTrimming"},
    {"EditRotLeft", "action_EditRotateLeft"},
    {"EditRotRight", "action_EditRotateRight"},
    {"EditRotMirror", "action_EditMirror"},
    {"LayerPropProtect", "action_LayerProtectAlpha"},
    {"LayerPropClipping", "action_LayerClipping"},
    {"LayerPropLock", "action_LayerLock"},
    {"SnapDrawCurve", "action_SnapDraw"},
    {"SnapDrawCurveFade", "action_SnapDrawFade"},
    {"ColorTransparent", "action_ColorTrans"},
    {"ColorInit", "action_ColorInitialize"},
    {"ToolDivide", "action_toolDivide"},
};

QAction* actionOf(const QString& id, const ActionLookup& lookup)
{
    return lookup ? lookup(shortcutActionName(id)) : nullptr;
}

} // namespace

ActionLookup actionsUnder(QObject* root)
{
    // The lambda keeps the bare pointer, so root must outlive the lookup; findChild searches all
    // levels below it.
    return [root](const QString& objectName) -> QAction* {
        return root ? root->findChild<QAction*>(objectName) : nullptr;
    };
}

QString shortcutActionName(const QString& id)
{
    for (const RenamedAction& renamed : kRenamedActions) {
        if (id == QLatin1String(renamed.id))
            return QLatin1String(renamed.actionName);
    }
    return QStringLiteral("action_") + id;
}

void assignShortcutIfSet(QAction* action, const QKeySequence& sequence)
{
    // An empty sequence leaves the action's present shortcut alone.
    if (action && !sequence.isEmpty())
        action->setShortcut(sequence);
}

void clearActionShortcuts(const ShortcutTable& table, const ActionLookup& lookup)
{
    for (const ShortcutEntry& row : table.entries) {
        if (QAction* action = actionOf(row.id, lookup))
            action->setShortcut(QKeySequence());
    }
}

void applyShortcutTable(ShortcutTable& table, const ActionLookup& lookup)
{
    // Ids are copied first: reading a key text may clear the row it reads.
    QStringList ids;
    for (const ShortcutEntry& row : table.entries)
        ids.append(row.id);
    for (const QString& id : ids)
        assignShortcutIfSet(actionOf(id, lookup), keySequenceFromText(table.keySequenceText(id)));
}

void installShortcuts(ShortcutTable& table, const ActionLookup& lookup)
{
    if (lookup) {
        // On macOS these roles move the entries to the application menu.
        if (QAction* aboutQt = lookup(QStringLiteral("action_HelpQt")))
            aboutQt->setMenuRole(QAction::AboutQtRole);
        if (QAction* about = lookup(QStringLiteral("action_HelpAbout")))
            about->setMenuRole(QAction::AboutRole);
        // Tab is a fixed shortcut set outside the table, so reinstallShortcutTable does not set it
        // again.
        assignShortcutIfSet(lookup(QStringLiteral("action_WindowShowHide")), QKeySequence(Qt::Key_Tab));
    }
    applyShortcutTable(table, lookup);
}

void reinstallShortcutTable(ShortcutTable& table, const ActionLookup& lookup)
{
    // Without this, a command whose combination was removed would keep its old one, because
    // applying skips empty sequences.
    clearActionShortcuts(table, lookup);
    applyShortcutTable(table, lookup);
}
