#pragma once

class QWidget;

namespace mv {

// The commands a window's menus send to the program that runs it: Exit and the about box. A
// window shown without a program around it (a test, a tool) still shows its about box.
namespace HostCommands {

void exitProgram();
void showAbout(QWidget *window);

} // namespace HostCommands

} // namespace mv
