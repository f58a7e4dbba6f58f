#pragma once

// Checking a message box as the user saw it: its text, buttons, icon, title and default
// button, from the log of the messages seam.

#include "core/Messages.h"

#include <QtTest>

namespace mv::MessageChecks {

inline void verify(const ShownMessage &m, const QString &text, int buttons, int icon, const QString &title,
                   int defaultButton = 0)
{
    QCOMPARE(m.text, text);
    QCOMPARE(m.buttons, buttons);
    QCOMPARE(m.icon, icon);
    QCOMPARE(m.title, title);
    QCOMPARE(m.defaultButton, defaultButton);
}

// The texts of the boxes shown, in order.
inline QStringList texts(const QList<ShownMessage> &log)
{
    QStringList result;
    for (const ShownMessage &m : log)
        result << m.text;
    return result;
}

} // namespace mv::MessageChecks
