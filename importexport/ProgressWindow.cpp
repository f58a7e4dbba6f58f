#include "importexport/ProgressWindow.h"

namespace mv {

namespace {
constexpr int kSteps = 1000;
}

ProgressWindow::ProgressWindow(QWidget *parent, const QString &label, qint64 size)
    : m_dialog(new QProgressDialog(label, QStringLiteral("Cancel"), 0, kSteps, parent))
{
    m_dialog->setObjectName(QStringLiteral("prgImportExport"));
    m_dialog->setWindowTitle(parent ? parent->windowTitle() : QString());
    // Window modal, so that the bar takes the user's clicks (and Cancel) while the run goes on.
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(size >= kLargeFile ? 0 : 1000);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0);
}

ProgressWindow::~ProgressWindow()
{
    // Gone at once, so that the next run's bar is the only one.
    delete m_dialog;
}

bool ProgressWindow::step(qint64 done, qint64 total)
{
    if (!m_dialog)
        return false;
    const int value = total > 0 ? int(qBound(qint64(0), done * kSteps / total, qint64(kSteps))) : 0;
    // The dialog only reads the user's clicks when its value changes; a step of the same value
    // still asks whether Cancel was pressed.
    if (value != m_dialog->value())
        m_dialog->setValue(value);
    return !m_dialog->wasCanceled();
}

bool ProgressWindow::wasCancelled() const { return !m_dialog || m_dialog->wasCanceled(); }

} // namespace mv
