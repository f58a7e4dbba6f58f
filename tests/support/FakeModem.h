#pragma once

// A Hayes modem for tests, on a pseudo-terminal: the program under test opens its device
// like a serial port. The modem answers every command with the reply it is set to give,
// and keeps the commands it got.

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <memory>

class FakeModem : public QObject {
    Q_OBJECT
public:
    enum class Reply { Ok, Error, NoCarrier, Busy, Nothing };

    FakeModem();
    ~FakeModem() override;

    // The device the program opens, e.g. /dev/pts/7; empty when no pseudo-terminal was had.
    QString devicePath() const { return m_devicePath; }

    // The reply to dial commands (ATD...); other commands get "OK", unless the modem is set to
    // answer nothing at all (switched off).
    void setDialReply(Reply reply) { m_dialReply = reply; }
    // Whether the modem echoes each command back before its reply, as a modem does after ATE1.
    void setEcho(bool on) { m_echo = on; }

    // The line's speed and framing as the program set it, in the form "9600,n,8,1".
    QString lineSettings() const;

    // The commands received, without their carriage returns, in order.
    QStringList commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }

private:
    void readCommands();
    void answer(const QByteArray &command);

    int m_master = -1;
    int m_slave = -1; // held open so the line never hangs up between the program's openings
    QString m_devicePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_pending;
    QStringList m_commands;
    Reply m_dialReply = Reply::Ok;
    bool m_echo = false;
};
