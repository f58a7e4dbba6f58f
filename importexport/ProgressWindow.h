#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

namespace mv {

// The progress bar of a long run over a file, with its Cancel button: told the bytes done, it
// moves the bar and answers whether to go on. The bar shows only when the run takes a while.
class ProgressWindow {
public:
    ProgressWindow(QWidget *parent, const QString &label);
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
