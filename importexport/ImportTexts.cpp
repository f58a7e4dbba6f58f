/*
 * Turns import data into the English phrases the import window shows: a person's name, a phone
 * number, their occasions, the action for one entry, a sentence for a whole summary, and lines of
 * notices. Each public function builds its text from the record, entry or summary it is given and
 * keeps no state. Counts go through a default QLocale, so numbers follow the user's digit
 * grouping. Two private helpers pick the singular or plural word and join lists in English.
 */
#include "importexport/ImportTexts.h"

#include "core/engine/YearlessDate.h"
#include "interchange/ContactFields.h"

#include <QLocale>

namespace mv::ImportTexts {

using namespace interchange;

namespace {

// The singular is used only for exactly 1, so both 0 and 2 take the plural: counted(0, "person",
// "people") gives "0 people".
QString counted(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(QLocale().toString(count), QLatin1String(count == 1 ? one : many));
}

// "a, b and c"
QString joined(const QStringList &parts)
{
    // No parts give an empty string and one part gives that part alone; three parts a, b and c
    // give "a, b" followed by " and c".
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

QString dateText(const PartialDate &date)
{
    // A date with a year is built as it stands, and one without goes through YearlessDate::make.
    // Both are written with "d MMM yyyy", as in "14 Mar 1990". An impossible day such as 31
    // February gives an invalid date and so an empty text.
    const QDate stored =
        date.hasYear() ? QDate(date.year, date.month, date.day) : YearlessDate::make(date.month, date.day);
    if (!stored.isValid())
        return {};
    return YearlessDate::toString(stored, QStringLiteral("d MMM yyyy"), QLocale());
}

} // namespace

QString personName(const ContactRecord &record) { return displayName(record); }

QString phone(const ContactRecord &record)
{
    // Mobile comes first, then home, then work. The first number that is not blank after trimming
    // is returned trimmed; if all three are blank, the result is empty.
    for (const QString *number : {&record.mobilePhone, &record.homePhone, &record.workPhone})
        if (!number->trimmed().isEmpty())
            return number->trimmed();
    return {};
}

QString occasions(const ContactRecord &record)
{
    QStringList parts;
    for (const ContactOccasion &occasion : record.occasions)
        parts << (occasion.kind.trimmed() + QLatin1Char(' ') + dateText(occasion.date)).trimmed();
    return parts.join(QStringLiteral("; "));
}

QString action(const ImportEntry &entry)
{
    // The empty return after the switch is reached only by a value outside the three enumerators.
    switch (entry.action) {
    case ImportEntry::Action::Add:
        return entry.possibleDuplicateOf ? QStringLiteral("Add: Possible duplicate of ") + personName(entry.record)
                                         : QStringLiteral("Add");
    case ImportEntry::Action::Skip: return QStringLiteral("Already in the book");
    case ImportEntry::Action::AddToExisting: {
        // Filled-in fields come first, then each replaced field with its note, then the occasion
        // count. One added field "e-mail address" and 2 occasions give "Add to Ann Smith: e-mail
        // address, 2 occasions"; with nothing to list, the text stays "Add to" and the name.
        QStringList added = entry.fieldsAdded;
        for (const QString &field : entry.fieldsReplaced)
            added << QStringLiteral("new ") + field + QStringLiteral(" (the old one kept in the notes)");
        if (entry.occasionsAdded > 0)
            added << counted(entry.occasionsAdded, "occasion", "occasions");
        const QString to = QStringLiteral("Add to ") + personName(entry.record);
        return added.isEmpty() ? to : to + QStringLiteral(": ") + added.join(QStringLiteral(", "));
    }
    }
    return {};
}

QString willHappen(const ImportSummary &summary)
{
    QStringList parts;
    // People and occasions share one "add" clause: 3 people and 5 occasions give "add 3 people and
    // 5 occasions", and occasions alone give "add 5 occasions".
    if (summary.added > 0 || summary.occasions > 0) {
        QStringList adds;
        if (summary.added > 0)
            adds << counted(summary.added, "person", "people");
        if (summary.occasions > 0)
            adds << counted(summary.occasions, "occasion", "occasions");
        parts << QStringLiteral("add ") + joined(adds);
    }
    if (summary.addedTo > 0)
        parts << QStringLiteral("give %1 already in the book new details")
                     .arg(counted(summary.addedTo, "person", "people"));
    if (summary.skipped > 0)
        parts << QStringLiteral("skip %1 already in the book").arg(counted(summary.skipped, "person", "people"));
    // With no clause at all, the sentence says nothing will be imported. Otherwise the clauses are
    // joined with commas and a final "and", and end with a full stop.
    QString text = parts.isEmpty() ? QStringLiteral("Nothing in the file will be imported.")
                                   : QStringLiteral("Import will ") + joined(parts) + QLatin1Char('.');
    if (!summary.problems.isEmpty()) {
        // The unread count says rows or cards, as the summary's items say, and is added even when
        // nothing will be imported.
        const bool rows = summary.items == ImportSummary::Items::Rows;
        text += QLatin1Char(' ') + counted(int(summary.problems.size()), rows ? "row" : "card", rows ? "rows" : "cards")
            + QStringLiteral(" could not be read.");
    }
    return text;
}

QStringList notices(const ImportSummary &summary)
{
    QStringList lines;
    for (const ReadProblem &problem : summary.problems)
        lines << (problem.line > 0 ? QStringLiteral("line %1: %2").arg(problem.line).arg(problem.message)
                                   : problem.message);
    lines << summary.warnings;
    return lines;
}

} // namespace mv::ImportTexts
