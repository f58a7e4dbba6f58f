#pragma once

#include <QDialog>
#include <QList>

class QPushButton;
class QRadioButton;

namespace mv {

// Sends an electronic greeting: the user picks one of the greeting-card sites and the site
// opens in the web browser. The sites' addresses are data, the rows of TblWebSites, found by
// the caption of the chosen button.
class frmSendGreeting : public QDialog {
    Q_OBJECT
public:
    explicit frmSendGreeting(QWidget *parent = nullptr);

    // The caption of the site button chosen last.
    QString chosenSite() const { return m_chosenSite; }
    // Opens the chosen site and closes the window; a site without its row leaves it open.
    void connectToSite();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The web address of the chosen site; empty when TblWebSites has no row for it.
    QString webAddressOfChosenSite() const;

    QList<QRadioButton *> m_optWebSite;
    QPushButton *m_cmdConnect;
    QPushButton *m_cmdQuit;
    QString m_chosenSite;
};

} // namespace mv
