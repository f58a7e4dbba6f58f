#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

namespace mv {

// The progress bar of a run over a file, with its Cancel button: told the bytes done, it moves
// the bar and answers whether to go on. A large file shows the bar at once; a small one only
// when the run takes a while, so that a file of a few cards does not flash a window.
class ProgressWindow {
public:
    // `size`: the file's size in bytes.
    ProgressWindow(QWidget *parent, const QString &label, qint64 size);

    // Files from this size on show the bar at once.
    static constexpr qint64 kLargeFile = 256 * 1024;
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // False once the user has cancelled.
    bool step(qint64 done, qint64 total);
    bool wasCancelled() const;

private:
    QPointer<QProgressDialog> m_dialog;
};

} // namespace mv
