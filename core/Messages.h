#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace mv {

// Message box styles, answers and icons in the numbering Memvora's texts and help use.
namespace Msg {
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;

constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;

// The sentence that ends every message with a help topic.
inline QString pressF1() { return QStringLiteral("Press F1 to get more information about this Message."); }
// A line break inside a message.
inline QString lineBreak() { return QStringLiteral("\r"); }
// Paragraphs of one message, a blank line between each two.
inline QString paragraphs(const QStringList &parts) { return parts.join(lineBreak() + lineBreak()); }
// What could not be done, then why. A reason may start as part of a sentence ("the server at ...
// does not answer"); here it starts one.
inline QString failure(const QString &what, const QString &reason)
{
    return paragraphs({what, reason.left(1).toUpper() + reason.mid(1)});
}
} // namespace Msg

// What a message box showed, as a test reads it back.
struct ShownMessage {
    QString text;
    QString title;
    int buttons = Msg::OkOnly;
    int icon = 0;
    int defaultButton = 0; // 0, 256 or 512
    int helpTopic = 0;
    int answer = 0;
};

// How a program with windows shows a box and beeps; installed once at start-up.
struct MessagePresenter {
    std::function<int(const ShownMessage &message)> show;
    std::function<void()> beep;
};

// Every message box and every beep of the programs goes through here. In a test, answers
// are queued in advance and everything shown is logged instead of opening a window.
class Messages {
public:
    // `style` adds buttons, icon and default button as the texts give them (e.g. 1 + 16).
    static int show(const QString &text, int style = Msg::OkOnly, const QString &title = QStringLiteral("Memvora"),
                    int helpTopic = 0);
    static void beep();

    // The answers of a box of these buttons, left to right, and the one its default button gives.
    static QList<int> buttonOrder(int buttons);
    static int defaultAnswer(int buttons, int defaultButton);

    static void setPresenter(MessagePresenter presenter);
    // For a program without windows: each message is a line of text, an information on `out`
    // and anything else on `err`; a question gets its last answer (Cancel, No), so nothing is
    // done that the user was not there to agree to. The streams must outlive the presenter.
    static MessagePresenter terminalPresenter(QTextStream &out, QTextStream &err);

    // The help system shows a topic when F1 is pressed in a message box.
    static void setHelpHandler(std::function<void(int topic)> handler);
    static void showHelp(int topic);

    // Test seam.
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(int answer);
    static QList<ShownMessage> log();
    static int beeps();
    static void clearLog();
};

} // namespace mv
