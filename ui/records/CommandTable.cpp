/*
 * Builds the commands of a record window, each one a QAction parented to the window that holds the
 * handler and the enabled state. Menu and pop-up items are separate actions that follow their
 * command's enabled state through enabledChanged and run it when triggered. Commands must be added
 * before fillMenu and fillToolbar, which only place actions that already exist. refresh applies
 * the enable rules for a record mode, and setToolOffered disables a command's tool while keeping
 * its items usable.
 */
#include "ui/records/CommandTable.h"

#include "core/ErrorReport.h"
#include "resources/icons/Icons.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace mv {

namespace EnableRules {
bool whileUnsaved(RecordMode mode) { return mode == RecordMode::Add || mode == RecordMode::Edit; }
bool onStoredRecord(RecordMode mode) { return mode == RecordMode::Browse || mode == RecordMode::Edit; }
bool withRecords(RecordMode mode) { return mode != RecordMode::NoRecord; }
} // namespace EnableRules

CommandTable::CommandTable(QWidget *window) : m_window(window) {}

void CommandTable::add(const Command &command)
{
    // Parented to the window, so Qt deletes the action with it.
    auto *action = new QAction(m_window);
    const QString key = QLatin1String(command.key);
    action->setObjectName(key);
    // The action's text falls back to the menu caption when there is no tooltip.
    action->setText(command.toolTip.isEmpty() ? command.menuCaption : command.toolTip);
    action->setToolTip(command.toolTip);
    // An empty icon name: the command shows without one.
    if (!command.icon || *command.icon)
        action->setIcon(Icons::get(command.icon ? QLatin1String(command.icon) : key));
    // The handler is copied into the lambda, so the action does not refer back to the Command
    // passed in.
    const std::function<void()> run = command.run;
    const std::function<void()> invoke = [run] {
        // Every handler traps its own errors; this only catches what one let slip.
        try {
            run();
        } catch (const std::exception &error) {
            ErrorReport::show(error, QStringLiteral("Toolbar Error"));
        }
    };
    QObject::connect(action, &QAction::triggered, m_window, invoke);
    m_actions.insert(key, action);
    m_commands.append(command);
    if (command.menuItem)
        makeItem(action, invoke, command.menuItem, command.menuCaption, command.shortcut);
    if (command.popupItem)
        makeItem(action, invoke, command.popupItem, command.popupCaption, {});
}

// An item runs its command; it is offered whenever its command is, and also when only the
// command's tool is withheld, and then runs the command's handler itself.
QAction *CommandTable::makeItem(QAction *command, const std::function<void()> &invoke, const char *name,
                                const QString &caption, const QKeySequence &shortcut)
{
    auto *item = new QAction(caption, m_window);
    item->setObjectName(QLatin1String(name));
    item->setIcon(command->icon());
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    // The item starts in the command's current state and follows it from then on.
    item->setEnabled(command->isEnabled());
    QObject::connect(command, &QAction::enabledChanged, item, &QAction::setEnabled);
    // When enabled, the command is triggered so its own connection runs the handler; otherwise the
    // handler runs directly.
    QObject::connect(item, &QAction::triggered, m_window, [command, invoke] {
        if (command->isEnabled())
            command->trigger();
        else
            invoke(); // only the command's tool is withheld
    });
    m_items.insert(item->objectName(), item);
    m_commandOfItem.insert(item, command);
    return item;
}

void CommandTable::fillMenu(QMenu *menu, const QList<const char *> &itemNames) const
{
    for (const char *name : itemNames) {
        // Null and empty names both become separators.
        if (!name || !*name) {
            menu->addSeparator();
            continue;
        }
        if (QAction *item = m_items.value(QLatin1String(name)))
            menu->addAction(item);
        else
            qWarning("no command item %s", name);
    }
}

void CommandTable::fillToolbar(QToolBar *toolbar, const QList<int> &groupStarts) const
{
    QList<const Command *> tools;
    for (const Command &command : m_commands)
        if (command.tool >= 0)
            tools << &command;
    // std::sort is not stable, so commands sharing a tool index may appear in either order.
    std::sort(tools.begin(), tools.end(), [](const Command *a, const Command *b) { return a->tool < b->tool; });
    for (const Command *command : tools) {
        // With groupStarts {3}, a separator falls between tools 2 and 3; an index of the first
        // tool in the list gives a leading separator.
        if (groupStarts.contains(command->tool))
            toolbar->addSeparator();
        toolbar->addAction(m_actions.value(QLatin1String(command->key)));
    }
}

void CommandTable::refresh(RecordMode mode) const
{
    // Commands without a rule keep whatever state they have.
    for (const Command &command : m_commands)
        if (command.rule)
            m_actions.value(QLatin1String(command.key))->setEnabled(command.rule(mode));
}

void CommandTable::setToolOffered(const QString &key, bool offered)
{
    QAction *command = m_actions.value(key);
    if (!command)
        return;
    command->setEnabled(offered);
    // setEnabled(false) on the command has just disabled its items through the enabledChanged
    // connection, so they are enabled again afterwards.
    for (auto it = m_commandOfItem.cbegin(); it != m_commandOfItem.cend(); ++it)
        if (it.value() == command)
            it.key()->setEnabled(true);
}

void CommandTable::resync(QAction *item) const
{
    // An item that belongs to no command is left as it is.
    if (QAction *command = m_commandOfItem.value(item))
        item->setEnabled(command->isEnabled());
}

} // namespace mv
