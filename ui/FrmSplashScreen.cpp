/*
 * Builds a frameless splash window: a boxed frame holding a logo, the program name in large bold
 * type, a platform line, and a hidden label for start-up progress. Start-up calls setLoadInfo with
 * each step. That call reveals the label and runs the event loop once, so the new text is painted
 * even while start-up keeps the thread busy.
 */
#include "ui/FrmSplashScreen.h"

#include "resources/icons/Icons.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace mv {

FrmSplashScreen::FrmSplashScreen(const QString &programName, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmSplashScreen"));
    setWindowTitle(programName);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("FrameSplash"));
    m_frame->setFrameShape(QFrame::Box);

    auto *picture = new QLabel(m_frame);
    picture->setObjectName(QStringLiteral("imgLogo"));
    picture->setPixmap(Icons::picture(QStringLiteral("MainMenu"), QSize(120, 160)));
    auto *appName = new QLabel(programName, m_frame);
    appName->setObjectName(QStringLiteral("lblAppInfo_0"));
    QFont big = appName->font();
    // 2.2 times the inherited size, so 9pt becomes 19.8pt.
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    appName->setFont(big);
    auto *platform = new QLabel(QStringLiteral("For ") + WindowRoutines::platformName(), m_frame);
    platform->setObjectName(QStringLiteral("lblAppInfo_1"));
    m_loadInfo = new QLabel(m_frame);
    m_loadInfo->setObjectName(QStringLiteral("lblLoadInfo"));
    // Hidden until the first setLoadInfo call. A hidden widget takes no room in the layout, so no
    // empty line shows before start-up reports a step.
    m_loadInfo->setVisible(false);

    auto *text = new QVBoxLayout;
    // The stretches above and below centre the text block vertically beside the picture.
    text->addStretch();
    text->addWidget(appName);
    text->addWidget(platform);
    text->addSpacing(16);
    text->addWidget(m_loadInfo);
    text->addStretch();
    auto *inner = new QHBoxLayout(m_frame);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->addWidget(picture);
    inner->addSpacing(24);
    inner->addLayout(text, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(m_frame);
    resize(520, 260);
    WindowRoutines::centerOnScreen(this);
}

void FrmSplashScreen::setLoadInfo(const QString &text)
{
    m_loadInfo->setText(text);
    m_loadInfo->setVisible(true);
    // Without this, the new text would only be painted once start-up returns to the event loop.
    // Any other pending events are handled here too.
    QApplication::processEvents();
}

} // namespace mv
