#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

namespace mv {

// The tip window: a hint for the window just opened, with "Don't show this Tip again".
class frmTipWizard : public QDialog {
    Q_OBJECT
public:
    explicit frmTipWizard(QWidget *parent = nullptr);
    void setTip(const QString &tip, int helpTopic);

    // Opens the tip window modally, centred on the screen. Ticking the box turns the
    // tips off in the settings row and sets the hint flag.
    static void showTip(const QString &tip, int helpTopic, QWidget *parent = nullptr);

protected:
    void done(int result) override;

private:
    QLabel *m_lblTip;
    QCheckBox *m_chkShowTipWizard;
};

} // namespace mv
