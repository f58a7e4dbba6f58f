/*
 * Builds the question shown when another program changed fields of the record being edited, and
 * settles the record set by the answer. text() writes one sentence per conflict from its field
 * name and its read, other and own values, then the choice. ask() shows it with Yes, No and
 * Cancel. Yes calls keepMine, No calls takeTheirs, and anything else writes nothing.
 */
#include "ui/binding/EditConflictQuestion.h"

#include "core/Messages.h"
#include "ui/binding/ValueText.h"

namespace mv::EditConflictQuestion {

namespace {

// A field's name as words: "HomePhone" reads "Home Phone".
QString caption(const QString &field)
{
    QString words;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A space goes only where a lowercase letter meets a capital, so "CustomerID" reads
        // "Customer ID" and a run of capitals stays joined.
        if (i > 0 && field[i].isUpper() && field[i - 1].isLower())
            words += QLatin1Char(' ');
        words += field[i];
    }
    return words;
}

QString shown(const QVariant &value)
{
    // Booleans read Yes or No; any other empty value reads "(blank)" so that the sentence stays
    // readable.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    const QString text = ValueText::editText(value);
    return text.isEmpty() ? QStringLiteral("(blank)") : text;
}

} // namespace

QString text(const QVector<EditConflict> &conflicts)
{
    QStringList sentences;
    for (const EditConflict &c : conflicts)
        sentences << QStringLiteral("Another program changed %1 from %2 to %3 while you edited it to %4.")
                         .arg(caption(c.field), shown(c.read), shown(c.theirs), shown(c.mine));
    return sentences.join(Msg::lineBreak()) + Msg::lineBreak() + Msg::lineBreak()
        + QStringLiteral("Keep your change? Yes keeps yours, No takes the other program's, Cancel goes back to "
                         "editing without saving.");
}

Answer ask(Recordset &recordset)
{
    const int answer =
        Messages::show(text(recordset.conflicts()), Msg::YesNoCancel | Msg::Exclamation | Msg::DefaultButton3);
    if (answer == Msg::Yes) {
        recordset.keepMine();
        return Answer::KeepMine;
    }
    if (answer == Msg::No) {
        recordset.takeTheirs();
        return Answer::TakeTheirs;
    }
    // Any answer other than Yes or No, Cancel included, leaves the record set untouched for
    // further editing.
    return Answer::GoBack;
}

} // namespace mv::EditConflictQuestion
