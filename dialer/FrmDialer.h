#pragma once

#include "core/modem/HayesModem.h"
#include "ui/DialerWindow.h"

#include <QWidget>

#include <chrono>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace mv {

// The dialer: dials one telephone number so the user can talk on an ordinary handset. The
// window that opens it fills the list with the person's numbers; the user picks one or types
// one and presses Dial. The number goes to the desktop's telephony handler (a tel: address)
// or, when the user chose so in the options, to a Hayes modem on the chosen serial port.
class FrmDialer : public QWidget, public DialerWindow {
    Q_OBJECT
public:
    // How long a modem has to answer the dial command before the call counts as failed.
    static constexpr std::chrono::milliseconds kModemAnswerTimeout {7000};

    explicit FrmDialer(QWidget *parent = nullptr);
    ~FrmDialer() override;

    void setNumbers(const QStringList &entries) override;

    // The commands of the buttons.
    void dial();
    void cancel();

    bool isDialling() const { return m_dialling; }
    // Test seam: a shorter wait for a modem that never answers.
    void setModemAnswerTimeout(std::chrono::milliseconds timeout) { m_answerTimeout = timeout; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void takeNumberOf(QListWidgetItem *entry);
    void beginDial(const QString &number);
    void endDial();
    void dialThroughTelephony(const QString &number);
    void dialThroughModem(const QString &number);
    void modemAnswered(HayesModem::Answer answer);
    void reportLoadFailure(const std::exception &error);

    QListWidget *m_lstPhoneNumbers;
    QLineEdit *m_txtPhoneNumber;
    QLabel *m_lblStatus;
    QPushButton *m_cmdDial;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdQuit;
    QPushButton *m_cmdHelp;
    HayesModem *m_comDialer;
    bool m_dialling = false;
    std::chrono::milliseconds m_answerTimeout = kModemAnswerTimeout;
};

} // namespace mv
