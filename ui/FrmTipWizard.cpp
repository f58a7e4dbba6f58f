/*
 * Builds the tip dialog and acts on its "don't show again" box. showTip is the entry point: it
 * makes a dialog on the stack, sets its text and help topic, fits and centres it, and runs it.
 * setTip must come before adjustSize, so that the size fits the word-wrapped tip. done, which
 * every way of closing a QDialog passes through, saves the choice when the box is ticked.
 */
#include "ui/FrmTipWizard.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/engine/EngineError.h"
#include "ui/Help.h"
#include "ui/WindowRoutines.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mv {

namespace {
// Kept apart so setTip can put it above every tip; the constructor shows it alone until a tip is
// set.
const QString kDesignedCaption = QStringLiteral("Did You Know ...");
}

frmTipWizard::frmTipWizard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTipWizard"));
    setWindowTitle(QStringLiteral("Tip"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40));
    m_lblTip = new QLabel(kDesignedCaption, this);
    m_lblTip->setObjectName(QStringLiteral("lblTip"));
    m_lblTip->setWordWrap(true);
    // Keeps the word-wrapped label from shrinking to a narrow, tall column when adjustSize fits
    // the dialog.
    m_lblTip->setMinimumWidth(320);
    m_chkShowTipWizard = new QCheckBox(QStringLiteral("Don't show this Tip again"), this);
    m_chkShowTipWizard->setObjectName(QStringLiteral("chkShowTipWizard"));
    auto *cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addWidget(m_lblTip, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_chkShowTipWizard);
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addSpacing(10);
    layout->addLayout(bottom);
    resize(440, 180);
}

void frmTipWizard::setTip(const QString &tip, int helpTopic)
{
    // For the tip "Press F1", the label shows the heading, a blank line, then "Press F1".
    m_lblTip->setText(kDesignedCaption + QStringLiteral("\n\n") + tip);
    Help::setTopic(this, helpTopic);
}

void frmTipWizard::done(int result)
{
    // Checked on every close, so Escape or the title-bar close also saves the choice, not only OK.
    if (m_chkShowTipWizard->isChecked()) {
        try {
            Settings::setShowTipWizard(false);
        } catch (const EngineError &error) {
            // The tip still closes; it will show again next time.
            logIgnored(lcUi(), "Saving \"Don't show this Tip again\"", error);
        }
        // Set whether or not saving succeeded, so the flag is raised for this run even when the
        // setting could not be written.
        ProgramState::instance().hint = true;
    }
    QDialog::done(result);
}

void frmTipWizard::showTip(const QString &tip, int helpTopic, QWidget *parent)
{
    // The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed when
    // showTip returns.
    frmTipWizard tipWindow(parent);
    tipWindow.setTip(tip, helpTopic);
    tipWindow.adjustSize();
    WindowRoutines::centerOnScreen(&tipWindow);
    tipWindow.exec();
}

} // namespace mv
