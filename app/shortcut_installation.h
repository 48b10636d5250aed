#pragma once
// Puts the catalogue's combinations onto the main window's menu actions as
// key sequences, so that Qt triggers a command when its key is pressed. The
// actions are found by object name through a lookup the caller hands in,
// which keeps this independent of the main form.
//
// Start-up, after the shortcut file was read into the catalogue:
//   clearActionShortcuts(table, lookup); installShortcuts(table, lookup);
// After File > Shortcuts was accepted:
//   reinstallShortcutTable(table, lookup); then table.save(path).
// Application thread only.
#include <QString>

#include <functional>

class QAction;
class QKeySequence;
class QObject;
class ShortcutTable;

// The action with this object name, or null.
using ActionLookup = std::function<QAction*(const QString& objectName)>;

// A lookup over the QAction children (at any depth) of `root`.
ActionLookup actionsUnder(QObject* root);

// The object name of a catalogue row's menu action: "action_" and the id,
// except twelve commands whose actions are named differently.
QString shortcutActionName(const QString& id);

// Gives the action the sequence when it is not empty; otherwise the action
// keeps what it has. Null actions are ignored.
void assignShortcutIfSet(QAction* action, const QKeySequence& sequence);

// Removes the key sequence of every action paired with a catalogue row,
// File > Shortcuts included, so that a key cleared in the catalogue stops
// working as soon as the catalogue is installed again.
void clearActionShortcuts(const ShortcutTable& table, const ActionLookup& lookup);

// Installs every row's key sequence on its action. A row holding a reserved
// combination loses it and leaves its action without a shortcut.
void applyShortcutTable(ShortcutTable& table, const ActionLookup& lookup);

// The start-up installation: the About menu roles, the fixed Tab key of
// Window > Show/Hide, then applyShortcutTable.
void installShortcuts(ShortcutTable& table, const ActionLookup& lookup);

// clearActionShortcuts then applyShortcutTable: what an accepted shortcut
// dialog runs.
void reinstallShortcutTable(ShortcutTable& table, const ActionLookup& lookup);
