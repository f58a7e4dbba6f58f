#pragma once

#include "core/modem/HayesModem.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace mv {

// Looks for a Hayes-compatible modem on the serial ports COM1 to COM4, in that order: each
// port is opened at 2400 baud, 8 data bits, no parity, 1 stop bit, asked "ATE1" and "ATQ0",
// and given a while to answer OK. Pending window events run during each wait, so the window
// that searches keeps painting.
class ModemSearch : public QObject {
    Q_OBJECT
public:
    // What run() returns when no port answered: one past the last port tried.
    static constexpr int kNoModem = 5;
    static constexpr std::chrono::milliseconds kAnswerWait {5000};
    static constexpr qint32 kBaudRate = 2400;

    explicit ModemSearch(QObject *parent = nullptr);

    // The first port whose modem answered OK, or kNoModem. A port that cannot be opened is
    // passed to `portFailed` with the reason, and the search goes on with the next port.
    int run(const std::function<void(const QString &failure)> &portFailed);
    bool isRunning() const { return m_running; }

    // Test seam: a shorter wait for ports where nothing answers.
    void setAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }

private:
    bool answersOk();

    HayesModem *m_modem;
    std::chrono::milliseconds m_answerWait = kAnswerWait;
    bool m_running = false;
};

} // namespace mv
