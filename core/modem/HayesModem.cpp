/*
 * Drives a modem over a QSerialPort without blocking: open() sets up the port, ask() drops old
 * input, starts the single-shot timer and writes the commands, and readAnswer() checks each
 * finished line for a result code. The running timer is the waiting state. finish() stops it and
 * emits answered(), so a timeout, a port error, cancel() or a recognised line ends one wait. Any
 * data or error that comes after the wait has ended is ignored. hangUpAndClose() and close() also
 * stop the timer, which ends a wait without answered().
 */
#include "core/modem/HayesModem.h"

#include "core/Log.h"
#include "core/modem/SerialPorts.h"

#include <QRegularExpression>

namespace mv {

HayesModem::HayesModem(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(Answer::TimedOut); });
    connect(&m_port, &QSerialPort::readyRead, this, &HayesModem::readAnswer);
    // Port errors outside a wait, and errors other than resource or write errors, change nothing.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A device that is unplugged or refuses to write mid-conversation will not answer.
        if (isWaiting() && (error == QSerialPort::ResourceError || error == QSerialPort::WriteError))
            finish(Answer::PortFailed);
    });
}

HayesModem::~HayesModem() { close(); }

bool HayesModem::open(int port, qint32 baudRate, QString *failure)
{
    // Any earlier port is closed first, so calling open() again stops a running wait without
    // answered().
    close();
    const QString device = SerialPorts::devicePath(port);
    if (device.isEmpty()) {
        if (failure)
            *failure = QStringLiteral("This computer has no serial port COM%1").arg(port);
        return false;
    }
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (failure)
            *failure = m_port.errorString();
        return false;
    }
    // The chain stops at the first setting the port refuses, and the port is closed again, so a
    // failed open() leaves no port open.
    const bool set = m_port.setBaudRate(baudRate) && m_port.setDataBits(QSerialPort::Data8)
        && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
        && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        if (failure)
            *failure = m_port.errorString();
        m_port.close();
        return false;
    }
    return true;
}

void HayesModem::ask(const QList<QByteArray> &commands, std::chrono::milliseconds timeout,
                     Qt::CaseSensitivity letterCase)
{
    m_letterCase = letterCase;
    // Both the driver's input and what Qt has already buffered are dropped, so an earlier reply
    // cannot be taken as this command's answer.
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
    m_received.clear();
    // The timer starts before the writes, so readAnswer() already accepts replies and a failed
    // write still reports answered(PortFailed) through finish().
    m_timer.start(timeout);
    for (const QByteArray &command : commands) {
        if (m_port.write(command + '\r') < 0) {
            finish(Answer::PortFailed);
            return;
        }
    }
    m_port.flush();
}

void HayesModem::cancel()
{
    if (isWaiting())
        finish(Answer::Cancelled);
}

void HayesModem::readAnswer()
{
    // Data is read even outside a wait so it does not pile up in the port; it is then dropped.
    const QByteArray arrived = m_port.readAll();
    if (!isWaiting())
        return;
    m_received += arrived;
    // Only whole lines: a result code is complete once its line has ended.
    QByteArray text = m_received;
    // Line feeds become carriage returns, so CR, LF and CRLF all end lines, and the copy keeps
    // m_received as sent. The last piece is unfinished, hence i + 1 < size. For
    // "ATDT1-800-BOOK;\r\r\nOK\r\n" the pieces are the echo, "", "", "OK", "", "", and only "OK"
    // matches.
    const QList<QByteArray> lines = text.replace('\n', '\r').split('\r');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (const std::optional<Answer> answer = resultCode(lines.at(i), m_letterCase)) {
            finish(*answer);
            return;
        }
    }
}

void HayesModem::finish(Answer answer)
{
    m_timer.stop();
    Q_EMIT answered(answer);
}

void HayesModem::hangUpAndClose()
{
    m_timer.stop();
    if (!m_port.isOpen())
        return;
    if (m_port.write("ATH\r") < 0 || !m_port.flush())
        logIgnored(lcCore(), "hang up the modem", m_port.errorString());
    close();
}

void HayesModem::close()
{
    m_timer.stop();
    if (m_port.isOpen())
        m_port.close();
}

QByteArray HayesModem::voiceDialCommand(const QString &number)
{
    QByteArray dialled;
    for (const QChar c : number) {
        const char16_t u = c.unicode();
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        const bool digit = u >= u'0' && u <= u'9';
        // The test is on the UTF-16 unit, so only ASCII passes and char(u) keeps its value. For
        // example, "1-800-BOOK\n;x" gives "ATDT1-800-BOOKx;".
        if (letter || digit || QStringView(u" +-().,/*#").contains(c))
            dialled += char(u);
    }
    return "ATDT" + dialled + ';';
}

std::optional<HayesModem::Answer> HayesModem::resultCode(const QByteArray &line, Qt::CaseSensitivity letterCase)
{
    static const QList<QPair<QByteArray, Answer>> codes = {
        {"OK", Answer::Ok},
        {"ERROR", Answer::Error},
        {"NO CARRIER", Answer::NoCarrier},
        {"BUSY", Answer::Busy},
        {"NO DIALTONE", Answer::NoDialtone},
        {"NO DIAL TONE", Answer::NoDialtone},
        {"NO ANSWER", Answer::NoAnswer},
    };
    // The trimmed line must equal a code as a whole, so an echo that contains "OK" is no answer.
    // Both spellings of no dial tone give NoDialtone.
    const QString text = QString::fromLatin1(line.trimmed());
    for (const auto &[code, answer] : codes)
        if (text.compare(QLatin1String(code), letterCase) == 0)
            return answer;
    return std::nullopt;
}

} // namespace mv
