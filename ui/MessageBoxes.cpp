/*
 * Connects the core message and wait-cursor routines to Qt widgets. install hands Messages a
 * presenter that shows each message in a QMessageBox, plus a beep. It also gives WaitCursor a pair
 * of functions that push and pop an application override cursor. showBox turns Msg button, icon
 * and default codes into QMessageBox ones, and the clicked button back into a Msg answer.
 */
#include "ui/MessageBoxes.h"

#include "core/Messages.h"
#include "core/WaitCursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QShortcut>

namespace mv {

namespace {

QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case Msg::Ok: return QMessageBox::Ok;
    case Msg::Cancel: return QMessageBox::Cancel;
    case Msg::Abort: return QMessageBox::Abort;
    case Msg::Retry: return QMessageBox::Retry;
    case Msg::Ignore: return QMessageBox::Ignore;
    case Msg::Yes: return QMessageBox::Yes;
    case Msg::No: return QMessageBox::No;
    // A code with no QMessageBox counterpart becomes NoButton, which adds nothing to the button
    // set.
    default: return QMessageBox::NoButton;
    }
}

int answerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return Msg::Ok;
    case QMessageBox::Cancel: return Msg::Cancel;
    case QMessageBox::Abort: return Msg::Abort;
    case QMessageBox::Retry: return Msg::Retry;
    case QMessageBox::Ignore: return Msg::Ignore;
    case QMessageBox::Yes: return Msg::Yes;
    case QMessageBox::No: return Msg::No;
    // Any other result, including a box closed without a button (NoButton), is read as Cancel.
    default: return Msg::Cancel;
    }
}

int showBox(const ShownMessage &m)
{
    // Parented to the active window when there is one; otherwise the box is top-level.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m.title);
    // Line breaks in Memvora's texts are carriage returns.
    QString text = m.text;
    // For example, "Line one\rLine two" shows on two lines.
    box.setText(text.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (m.icon) {
    case Msg::Critical: box.setIcon(QMessageBox::Critical); break;
    case Msg::Question: box.setIcon(QMessageBox::Question); break;
    case Msg::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Msg::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons buttons;
    for (int answer : Messages::buttonOrder(m.buttons))
        buttons |= standardButton(answer);
    box.setStandardButtons(buttons);
    box.setDefaultButton(standardButton(Messages::defaultAnswer(m.buttons, m.defaultButton)));
    if (m.helpTopic > 0) {
        // F1 is bound only when the message has a topic. The shortcut is a child of the box and is
        // destroyed with it.
        auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), &box);
        const int topic = m.helpTopic;
        QObject::connect(f1, &QShortcut::activated, &box, [topic] { Messages::showHelp(topic); });
    }
    box.exec();
    return answerOf(box.standardButton(box.clickedButton()));
}

} // namespace

void MessageBoxes::install()
{
    Messages::setPresenter({showBox, [] { QApplication::beep(); }});
    WaitCursor::setPointer(
        [](WaitCursor::Kind kind) {
            // ArrowHourglass gets the busy cursor and every other kind the wait cursor. Each call
            // pushes onto Qt's override stack, so each one needs a matching call of the restore
            // function.
            QApplication::setOverrideCursor(kind == WaitCursor::ArrowHourglass ? Qt::BusyCursor : Qt::WaitCursor);
        },
        [] { QApplication::restoreOverrideCursor(); });
}

} // namespace mv
