/*
 * Routes every message box and beep through one shared state. show() splits a style into buttons,
 * icon and default button, then takes its answer from the test queue, from the installed
 * presenter, or from the box's default, and logs what was shown. The presenter, the help handler
 * and the test flag are set once and read on every call; clearLog() resets what a test reads back.
 */
#include "core/Messages.h"

#include "core/Log.h"

#include <QQueue>
#include <QTextStream>

namespace mv {

namespace {

// Lives for the whole process behind state(); the log and the beep count grow until clearLog().
struct State {
    bool testMode = false;
    QQueue<int> answers;
    QList<ShownMessage> log;
    int beeps = 0;
    std::function<void(int)> help;
    MessagePresenter presenter;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

// The answers a box of these buttons offers, left to right.
QList<int> Messages::buttonOrder(int buttons)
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

int Messages::defaultAnswer(int buttons, int defaultButton)
{
    const QList<int> order = buttonOrder(buttons);
    // Example: YesNoCancel with DefaultButton2 gives index 1, No; a two-button box asked for
    // DefaultButton3 has no third answer and falls back to its first.
    const int index = defaultButton == Msg::DefaultButton3 ? 2 : (defaultButton == Msg::DefaultButton2 ? 1 : 0);
    return order.value(index, order.first());
}

int Messages::show(const QString &text, int style, const QString &title, int helpTopic)
{
    ShownMessage m;
    m.text = text;
    m.title = title;
    // Example: style 273 (1 + 16 + 256) gives buttons 1 (OkCancel), icon 16 and default button
    // 256, so the default answer is Cancel.
    m.buttons = style & 0x7;
    m.icon = style & 0x70;
    m.defaultButton = style & 0x300;
    m.helpTopic = helpTopic;
    State &s = state();
    // Queued answers are used in order; once they run out, each box gives its default answer.
    if (s.testMode)
        m.answer = s.answers.isEmpty() ? defaultAnswer(m.buttons, m.defaultButton) : s.answers.dequeue();
    else if (s.presenter.show)
        m.answer = s.presenter.show(m);
    else {
        // A program without windows has nobody to ask: the box's default answer stands.
        qCWarning(lcUi).noquote() << "message not shown:" << m.title << "-" << m.text;
        m.answer = defaultAnswer(m.buttons, m.defaultButton);
    }
    // Logged in every mode, not only in tests.
    s.log.append(m);
    return m.answer;
}

void Messages::beep()
{
    ++state().beeps;
    if (!state().testMode && state().presenter.beep)
        state().presenter.beep();
}

void Messages::setPresenter(MessagePresenter presenter) { state().presenter = std::move(presenter); }

MessagePresenter Messages::terminalPresenter(QTextStream &out, QTextStream &err)
{
    MessagePresenter presenter;
    presenter.show = [&out, &err](const ShownMessage &message) {
        QString text = message.text;
        text.replace(Msg::lineBreak(), QStringLiteral("\n"));
        (message.icon == Msg::Information ? out : err) << text << Qt::endl;
        return buttonOrder(message.buttons).last();
    };
    presenter.beep = [] {};
    return presenter;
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
