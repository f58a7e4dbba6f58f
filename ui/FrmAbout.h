#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mv {

// The about window, the same in all three programs.
class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget *parent = nullptr);

    static QString appNameCaption();

private:
    QLabel *m_lblAppName;
    QLabel *m_lblPlatform;
    QPushButton *m_cmdOK;
};

} // namespace mv
