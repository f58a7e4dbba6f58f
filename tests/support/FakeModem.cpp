/*
 * Pretends to be a modem on a pseudo-terminal: the code under test opens the slave side by
 * devicePath, and a socket notifier watches the master side. Bytes that arrive are collected until
 * a carriage return, and each non-empty command is recorded and answered. The answer is an
 * optional echo plus a result code picked by the dial reply setting. lineSettings reads back the
 * speed, parity, data bits and stop bits that the code set on the line.
 */
#include "tests/support/FakeModem.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

FakeModem::FakeModem()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // If any step fails, the master is closed and set to -1, devicePath stays empty and no
    // notifier is made, so the modem never reads or answers.
    if (m_master < 0)
        return;
    char name[128];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_devicePath = QString::fromLocal8Bit(name);
    // The modem holds its own slave descriptor so that lineSettings can read the terminal settings
    // the code under test applies to the same line.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave >= 0) {
        // A serial line passes bytes as they are: no echo by the terminal, no line editing.
        termios raw {};
        tcgetattr(m_slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
    }
    // Non-blocking, so the read loop in readCommands stops when the bytes run out instead of
    // waiting for more.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FakeModem::readCommands);
}

FakeModem::~FakeModem()
{
    m_notifier.reset();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

QString FakeModem::lineSettings() const
{
    termios line {};
    if (m_slave < 0 || tcgetattr(m_slave, &line) != 0)
        return {};
    // A speed missing from this table comes out as 0.
    const QList<QPair<speed_t, int>> speeds = {{B1200, 1200},   {B2400, 2400},   {B9600, 9600},    {B19200, 19200},
                                               {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    int speed = 0;
    for (const auto &[code, baud] : speeds)
        if (cfgetospeed(&line) == code)
            speed = baud;
    const QChar parity = !(line.c_cflag & PARENB) ? QLatin1Char('n')
        : (line.c_cflag & PARODD)                 ? QLatin1Char('o')
                                                  : QLatin1Char('e');
    // CS5 and CS6 come out as 0, so a 9600 baud line with no parity, eight data bits and one stop
    // bit gives "9600,n,8,1".
    const int dataBits = (line.c_cflag & CSIZE) == CS8 ? 8 : (line.c_cflag & CSIZE) == CS7 ? 7 : 0;
    return QStringLiteral("%1,%2,%3,%4").arg(speed).arg(parity).arg(dataBits).arg(line.c_cflag & CSTOPB ? 2 : 1);
}

void FakeModem::readCommands()
{
    char buffer[256];
    ssize_t n;
    while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
        m_pending.append(buffer, n);
    qsizetype end;
    // A command split across reads waits in m_pending until its carriage return arrives:
    // "ATZ\rATD5" records ATZ and keeps ATD5 for the next call. Blank lines are dropped.
    while ((end = m_pending.indexOf('\r')) >= 0) {
        const QByteArray command = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (command.isEmpty())
            continue;
        m_commands << QString::fromLatin1(command);
        answer(command);
    }
}

void FakeModem::answer(const QByteArray &command)
{
    // With Nothing, every command goes unanswered, including plain ones that would otherwise get
    // OK, so the caller is left waiting.
    if (m_dialReply == Reply::Nothing)
        return;
    QByteArray reply = "OK";
    if (command.toUpper().startsWith("ATD")) {
        switch (m_dialReply) {
        case Reply::Error: reply = "ERROR"; break;
        case Reply::NoCarrier: reply = "NO CARRIER"; break;
        case Reply::Busy: reply = "BUSY"; break;
        default: break;
        }
    }
    QByteArray out;
    if (m_echo)
        out += command + '\r';
    // The result code is framed by CR LF on both sides, after the echoed command when echo is on.
    out += "\r\n" + reply + "\r\n";
    if (::write(m_master, out.constData(), size_t(out.size())) != out.size())
        qWarning("the fake modem could not answer");
}
