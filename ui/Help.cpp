#include "ui/Help.h"

#include "core/HelpFile.h"
#include "core/Messages.h"
#include "ui/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

namespace mv {

namespace {

const char *const kTopicProperty = "helpTopic";

// F1 anywhere opens the topic of the focused window. Message boxes answer F1 themselves
// with the topic of their message, so they are left alone here.
class F1Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *window = widget->window();
        if (qobject_cast<QMessageBox *>(window))
            return false;
        if (!qobject_cast<FrmHelp *>(window) && !key->isAutoRepeat()) {
            const int topic = Help::topic(widget);
            if (topic > 0)
                Help::showTopic(topic);
            else
                Help::contents(window);
        }
        return true;
    }
};

struct State {
    QString path;
    HelpFile file;
    bool loaded = false;
    QPointer<F1Filter> filter;
    QPointer<FrmHelp> window;
};

State &state()
{
    static State s;
    return s;
}

// Reads the help file the first time it is needed, and again after a failure, so that a
// help file put back while the program runs is found.
bool loadFile(bool tellUser)
{
    State &s = state();
    if (s.loaded)
        return true;
    s.loaded = s.file.load(s.path);
    if (!s.loaded && tellUser) {
        Messages::beep();
        Messages::show(QStringLiteral("The help file %1 could not be opened: %2.")
                               .arg(QDir::toNativeSeparators(s.path), s.file.errorString())
                           + Msg::lineBreak()
                           + QStringLiteral("Please make sure this file is present in the application directory"),
                       Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"));
    }
    return s.loaded;
}

FrmHelp *openWindow()
{
    State &s = state();
    if (!s.window)
        s.window = new FrmHelp(s.file);
    FrmHelp *w = s.window;
    // While a modal window or message box waits for an answer, the help window must take
    // the input itself, or the user could not read it until the box is gone.
    QWidget *modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal && modal != w ? Qt::ApplicationModal : Qt::NonModal;
    if (w->windowModality() != wanted && (!w->isVisible() || wanted == Qt::ApplicationModal)) {
        w->hide();
        w->setWindowModality(wanted);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace

namespace Help {

void install(QApplication &app, const QString &helpFilePath)
{
    State &s = state();
    if (s.path != helpFilePath) {
        s.path = helpFilePath;
        s.loaded = false;
        delete s.window;
    }
    if (!s.filter) {
        s.filter = new F1Filter(&app);
        app.installEventFilter(s.filter);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { delete state().window; });
    }
    Messages::setHelpHandler([](int topic) { showTopic(topic); });
}

QString helpFilePath() { return state().path; }

void setTopic(QWidget *window, int topic)
{
    if (window)
        window->setProperty(kTopicProperty, topic);
}

int topic(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const int t = w->property(kTopicProperty).toInt();
        if (t > 0)
            return t;
    }
    return 0;
}

bool showTopic(int topic)
{
    if (topic <= 0) {
        contents();
        return state().loaded;
    }
    if (!loadFile(true))
        return false;
    openWindow()->showTopic(topic);
    return true;
}

void contents(QWidget *)
{
    if (!loadFile(true))
        return;
    openWindow()->showContents();
}

void search(QWidget *window)
{
    if (!loadFile(false)) {
        contextHelp(window);
        return;
    }
    openWindow()->showSearch();
}

void technicalSupport(QWidget *) { showTopic(HelpTopic::TechnicalSupport); }

void contextHelp(QWidget *window)
{
    QWidget *target = window ? window->window() : QApplication::activeWindow();
    if (!target)
        return;
    QWidget *receiver = target->focusWidget() ? target->focusWidget() : target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &release);
}

FrmHelp *window() { return state().window; }

const HelpFile *file() { return state().loaded ? &state().file : nullptr; }

} // namespace Help

} // namespace mv
