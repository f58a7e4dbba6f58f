#include "Messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QShortcut>

namespace mv {

namespace {

struct State {
    bool testMode = false;
    QQueue<int> answers;
    QList<ShownMessage> log;
    int beeps = 0;
    std::function<void(int)> help;
};

State &state()
{
    static State s;
    return s;
}

// The answers a box of these buttons offers, left to right.
QList<int> buttonOrder(int buttons)
{
    switch (buttons) {
    case Msg::OkCancel: return {Msg::Ok, Msg::Cancel};
    case Msg::AbortRetryIgnore: return {Msg::Abort, Msg::Retry, Msg::Ignore};
    case Msg::YesNoCancel: return {Msg::Yes, Msg::No, Msg::Cancel};
    case Msg::YesNo: return {Msg::Yes, Msg::No};
    case Msg::RetryCancel: return {Msg::Retry, Msg::Cancel};
    default: return {Msg::Ok};
    }
}

// The answer a message box gives by default: its default button.
int defaultAnswer(int buttons, int defaultButton)
{
    const QList<int> order = buttonOrder(buttons);
    const int index = defaultButton == Msg::DefaultButton3 ? 2 : (defaultButton == Msg::DefaultButton2 ? 1 : 0);
    return order.value(index, order.first());
}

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
    default: return Msg::Cancel;
    }
}

int showBox(const ShownMessage &m)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m.title);
    // Line breaks in Memvora's texts are carriage returns.
    QString text = m.text;
    box.setText(text.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (m.icon) {
    case Msg::Critical: box.setIcon(QMessageBox::Critical); break;
    case Msg::Question: box.setIcon(QMessageBox::Question); break;
    case Msg::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Msg::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons buttons;
    for (int answer : buttonOrder(m.buttons))
        buttons |= standardButton(answer);
    box.setStandardButtons(buttons);
    box.setDefaultButton(standardButton(defaultAnswer(m.buttons, m.defaultButton)));
    if (m.helpTopic > 0) {
        auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), &box);
        const int topic = m.helpTopic;
        QObject::connect(f1, &QShortcut::activated, &box, [topic] { Messages::showHelp(topic); });
    }
    box.exec();
    return answerOf(box.standardButton(box.clickedButton()));
}

} // namespace

int Messages::show(const QString &text, int style, const QString &title, int helpTopic)
{
    ShownMessage m;
    m.text = text;
    m.title = title;
    m.buttons = style & 0x7;
    m.icon = style & 0x70;
    m.defaultButton = style & 0x300;
    m.helpTopic = helpTopic;
    State &s = state();
    if (s.testMode)
        m.answer = s.answers.isEmpty() ? defaultAnswer(m.buttons, m.defaultButton) : s.answers.dequeue();
    else
        m.answer = showBox(m);
    s.log.append(m);
    return m.answer;
}

void Messages::beep()
{
    ++state().beeps;
    if (!state().testMode)
        QApplication::beep();
}

void Messages::setHelpHandler(std::function<void(int)> handler) { state().help = std::move(handler); }

void Messages::showHelp(int topic)
{
    if (state().help)
        state().help(topic);
}

void Messages::setTestMode(bool on) { state().testMode = on; }
bool Messages::testMode() { return state().testMode; }
void Messages::queueAnswer(int answer) { state().answers.enqueue(answer); }
QList<ShownMessage> Messages::log() { return state().log; }
int Messages::beeps() { return state().beeps; }

void Messages::clearLog()
{
    state().log.clear();
    state().answers.clear();
    state().beeps = 0;
}

} // namespace mv
