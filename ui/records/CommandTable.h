#pragma once

#include "ui/records/RecordMode.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace mv {

// Whether a command is offered in a mode; a command without a rule is never disabled by the
// window (navigation, find, sort, clipboard, close, help).
using EnableRule = bool (*)(RecordMode mode);

namespace EnableRules {
// Undo and Save: only while something is unsaved.
bool whileUnsaved(RecordMode mode);
// Delete: a stored record is shown, changed or not.
bool onStoredRecord(RecordMode mode);
// Print and print preview: the table has records.
bool withRecords(RecordMode mode);
} // namespace EnableRules

// One command of a record window: its handler, the rule that enables it, and where it shows.
// Menu item and pop-up item carry the names and captions the window has always had; a command
// with a tool index stands on the toolbar under its key.
struct Command {
    const char *key = nullptr; // the command, and its tool's key on the toolbar
    std::function<void()> run {}; // the one handler
    EnableRule rule = nullptr; // null: always enabled
    int tool = -1; // index on the toolbar, or -1
    QString toolTip {};
    const char *menuItem = nullptr; // object name of the menu item, or null
    QString menuCaption {};
    QKeySequence shortcut {};
    const char *popupItem = nullptr; // object name of the pop-up item, or null
    QString popupCaption {};
    const char *icon = nullptr; // icon name when it differs from the key; "" for none
};

// The commands of a record window. Each command is one QAction (its key as object name)
// holding the handler and the enabled state; the menu item and the pop-up item are views of it
// that show their own captions, follow its enabled state and run it. Enabling a command once
// enables it everywhere, and every surface runs the same handler.
class CommandTable {
public:
    explicit CommandTable(QWidget *window);

    void add(const Command &command);
    // The command's action; null for an unknown key.
    QAction *action(const QString &key) const { return m_actions.value(key); }
    // The view of a command by its menu or pop-up item name; null if none.
    QAction *item(const QString &itemName) const { return m_items.value(itemName); }

    // Fills a menu with the items named, in order; an empty name is a separator.
    void fillMenu(QMenu *menu, const QList<const char *> &itemNames) const;
    // Puts the commands that have a tool index on the toolbar, in index order, with a
    // separator before each index in `groupStarts`.
    void fillToolbar(QToolBar *toolbar, const QList<int> &groupStarts) const;

    // Enables each command that has a rule as the rule says for the mode.
    void refresh(RecordMode mode) const;
    // Offers or withholds a command's tool alone: its menu and pop-up items stay offered and run
    // the command all the same (the address book withholds the sort tool of the order shown,
    // while the menu item of that order carries the check mark).
    void setToolOffered(const QString &key, bool offered);
    // A view may be disabled on its own for a moment (the Edit menu's clipboard items for the
    // focused control); this puts it back in step with its command.
    void resync(QAction *item) const;

private:
    QAction *makeItem(QAction *command, const std::function<void()> &invoke, const char *name, const QString &caption,
                      const QKeySequence &shortcut);

    QWidget *m_window;
    QList<Command> m_commands;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QAction *> m_items;
    QHash<QAction *, QAction *> m_commandOfItem;
};

} // namespace mv
