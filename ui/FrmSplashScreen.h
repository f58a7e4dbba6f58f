#pragma once

#include <QWidget>

class QLabel;
class QFrame;

namespace mv {

// The first window of a program: its name, the system it runs on, and what start-up is doing.
class FrmSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit FrmSplashScreen(const QString &programName, QWidget *parent = nullptr);

    // Shows a step of the start-up in `lblLoadInfo` and lets the window repaint.
    void setLoadInfo(const QString &text);

private:
    QFrame *m_frame;
    QLabel *m_loadInfo;
};

} // namespace mv
