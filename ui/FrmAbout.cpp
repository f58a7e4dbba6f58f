/*
 * Builds the about box: an icon, the program name line with version and word size, a platform
 * line, a short description and an OK button that accepts the dialog. appNameCaption is static, so
 * the same caption can be built without making a window. The constructor stores a help topic on
 * the dialog, so F1 pressed on any child of it finds that topic.
 */
#include "ui/FrmAbout.h"

#include "core/Connection.h"
#include "core/Settings.h"
#include "ui/Help.h"
#include "ui/WindowRoutines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mv {

// With 8-byte pointers the caption ends in "   Version <version> (64-bit)", and with 4-byte
// pointers in "(32-bit)".
QString FrmAbout::appNameCaption()
{
    // The build's real word size: a 64-bit build must not call itself 32-bit.
    return WindowRoutines::programTitle() + QStringLiteral("   Version ") + Settings::programVersion()
        + QStringLiteral(" (%1-bit)").arg(QT_POINTER_SIZE * 8);
}

FrmAbout::FrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("About ") + WindowRoutines::programTitle());
    // Help::topic walks up from the focused widget through its parents, so this one property
    // covers every control in the box.
    Help::setTopic(this, 1000);

    auto *icon = new QLabel(this);
    // Uses the style's information icon when neither the dialog nor the application has an icon,
    // so the label is never blank.
    icon->setPixmap(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48)
                                          : windowIcon().pixmap(48));
    m_lblAppName = new QLabel(appNameCaption(), this);
    m_lblAppName->setObjectName(QStringLiteral("lblAppName"));
    QFont big = m_lblAppName->font();
    // Scales the inherited size, so the name keeps in proportion to the user's font; for example
    // 9pt becomes 11.7pt.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_lblAppName->setFont(big);
    m_lblPlatform = new QLabel(QStringLiteral("for ") + WindowRoutines::platformName(), this);
    m_lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    auto *blurb = new QLabel(QStringLiteral("Your address book and reminders: the people you know, the dates to "
                                            "remember and the things to do."),
                             this);
    blurb->setWordWrap(true);
    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is the one Enter presses, and it closes the box through accept.
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(m_lblAppName);
    text->addWidget(m_lblPlatform);
    text->addSpacing(8);
    text->addWidget(blurb);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // This stretch takes any extra height, keeping the text at the top and the button at the
    // bottom.
    layout->addStretch();
    layout->addLayout(buttons);
    resize(440, 200);
    WindowRoutines::centerOnScreen(this);
}

} // namespace mv
