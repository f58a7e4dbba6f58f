#pragma once

#include "core/HelpTopics.h"

#include <QList>
#include <QString>

class QApplication;
class QWidget;

namespace mv {

class FrmHelp;
class HelpFile;

// The help of the three programs: the help file in the program directory shown in one help
// window, the F1 key in every window and message box, and the Help menu commands.
namespace Help {

// Sets the help file of the program and makes F1 work everywhere: in a window F1 opens the
// topic of the window (or of the nearest window above it that has one), in a message box the
// topic of the message. Call once at start-up; calling again only changes the help file.
void install(QApplication &app, const QString &helpFilePath);
QString helpFilePath();

// The help topic of a window, kept on the window itself.
void setTopic(QWidget *window, int topic);
// The topic of a widget: its own, else that of the nearest widget or window above it; 0 if none.
int topic(const QWidget *widget);

// Opens a page in the help window; false (after telling the user) when the help file cannot
// be used. A topic that the file lacks shows the contents with a note.
bool showTopic(int topic);
// Help menu: the contents of the help file.
void contents(QWidget *window = nullptr);
// Help menu: the search of the help file, with an empty key to type into.
void search(QWidget *window = nullptr);
// Help menu: the technical support page.
void technicalSupport(QWidget *window = nullptr);
// The "Help" tool and Help buttons: F1 to the given window, or to the active window.
void contextHelp(QWidget *window = nullptr);

// The help window once it has been opened, and the help file once it has been read.
FrmHelp *window();
const HelpFile *file();

} // namespace Help

} // namespace mv
