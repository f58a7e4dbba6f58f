#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <optional>

namespace mv {

// A Hayes-compatible modem on one of the serial ports COM1 to COM4: open the port, send AT
// commands and wait for the modem's answer without holding up the user-interface thread,
// hang up. The answer is the first result code the modem sends on a line of its own ("OK",
// "ERROR", "NO CARRIER", ...); the modem's echo of a command is not an answer, even when
// the command holds the letters of one (a number such as 1-800-BOOK).
class HayesModem : public QObject {
    Q_OBJECT
public:
    enum class Answer {
        Ok,
        Error,
        NoCarrier,
        Busy,
        NoDialtone,
        NoAnswer,
        TimedOut, // no result code within the time allowed (a modem switched off)
        Cancelled,
        PortFailed, // the device went away or refused the command
    };
    Q_ENUM(Answer)

    explicit HayesModem(QObject *parent = nullptr);
    ~HayesModem() override;

    // Opens COMn at the given speed with 8 data bits, no parity and 1 stop bit. False, with
    // the reason, when the machine has no such port or another program holds it.
    bool open(int port, qint32 baudRate, QString *failure = nullptr);
    bool isOpen() const { return m_port.isOpen(); }
    QString deviceName() const { return m_port.portName(); }

    // Empties what the modem sent before, sends the commands, each ended by a carriage return,
    // and returns at once; answered() follows, at the latest when `timeout` has passed.
    // `letterCase` says how result codes are recognised.
    void ask(const QList<QByteArray> &commands, std::chrono::milliseconds timeout,
             Qt::CaseSensitivity letterCase = Qt::CaseSensitive);
    bool isWaiting() const { return m_timer.isActive(); }
    // Ends a wait at once with answered(Cancelled).
    void cancel();
    // Everything the modem sent since the last ask().
    QByteArray received() const { return m_received; }

    // Sends "ATH" and a carriage return and closes the port. Ends a wait without an answer.
    // Errors are not reported: the modem is only being released.
    void hangUpAndClose();
    void close();

    // The modem's dial command for a voice call: "ATDT" + number + ";", the ";" bringing the
    // modem back to command mode once it has dialled, so the user can talk on the handset.
    // The number keeps its digits, letters (a number spelt as a word) and the characters that
    // write or pace a number (blanks, + - ( ) . / , * #); anything else is left out: a control
    // character would end the command early and begin another, a ";" would end the dialling
    // and hand the rest of the number to the modem as commands.
    static QByteArray voiceDialCommand(const QString &number);
    // The result code of one line the modem sent, if the line is one.
    static std::optional<Answer> resultCode(const QByteArray &line, Qt::CaseSensitivity letterCase);

Q_SIGNALS:
    void answered(mv::HayesModem::Answer answer);

private:
    void readAnswer();
    void finish(Answer answer);

    QSerialPort m_port;
    QTimer m_timer;
    QByteArray m_received;
    Qt::CaseSensitivity m_letterCase = Qt::CaseSensitive;
};

} // namespace mv
