#include "ui/binding/TypingLimit.h"

#include <QLineEdit>

#include <algorithm>

namespace mv::TypingLimit {

namespace {

constexpr char kLimit[] = "mvTypingLimit";

// The box holds the limit, or the length of the text it was given where that is more: the
// user may rework a longer text within its own length (a word replaced by a shorter one,
// letter by letter), and the save says when it is still too long for its field.
void widen(QLineEdit *edit, qsizetype length) { edit->setMaxLength(int(std::max<qsizetype>(of(edit), length))); }

} // namespace

int of(const QLineEdit *edit)
{
    const QVariant limit = edit->property(kLimit);
    return limit.isValid() ? limit.toInt() : edit->maxLength();
}

void set(QLineEdit *edit, int size)
{
    if (!edit || size <= 0)
        return;
    edit->setProperty(kLimit, std::min(size, of(edit)));
    widen(edit, edit->text().size());
}

void show(QLineEdit *edit, const QString &text)
{
    widen(edit, text.size());
    edit->setText(text);
}

} // namespace mv::TypingLimit
