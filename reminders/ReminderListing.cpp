/*
 * Prints today's reminders as text lines for a terminal. run() routes messages to the error
 * stream, opens the data base, reads the settings row, opens today's two lists read-only into the
 * program state, and writes lines() to the output. lines() hands each record set to addLines(),
 * which builds one tab-separated line per row; DateTexts writes each distinct date once. Scope
 * guards undo the message routing and close the record sets and data base on every return.
 */
#include "reminders/ReminderListing.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ReminderSets.h"
#include "core/TerminalText.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "ui/binding/ValueText.h"

#include <QHash>
#include <QScopeGuard>
#include <QTextStream>

namespace mv::ReminderListing {

namespace {

// Qt date format: the full month name, then the day without a leading zero.
const QString kMonthDay = QStringLiteral("MMMM d");

// One field of a line, as a terminal may be sent it.
void appendField(QString &line, const QVariant &value)
{
    // A null value adds nothing, but the tab in front of the field is still written, so the
    // columns stay in place.
    if (!value.isNull())
        TerminalText::appendField(line, value.toString().trimmed());
}

// A list holds a few days, each on many lines: every date is written out once.
class DateTexts {
public:
    const QString &text(const QVariant &value)
    {
        // Only real QDate values are cached. Any other value, null included, is written afresh
        // each time into m_other, which the next such call overwrites.
        const QDate key = value.typeId() == QMetaType::QDate ? value.toDate() : QDate();
        if (key.isValid())
            if (const auto found = m_byDate.constFind(key); found != m_byDate.cend())
                return *found;
        QString written;
        appendField(written, ValueText::displayText(value, DataType::Date, kMonthDay));
        if (!key.isValid())
            return m_other = written;
        // The returned reference points into the hash, so the caller must copy it before the next
        // call; addLines appends it at once.
        return *m_byDate.insert(key, written);
    }

private:
    QHash<QDate, QString> m_byDate;
    QString m_other;
};

// date, what, who, phone of each row, by the fields that hold them; a to-do's date says when
// it is overdue.
void addLines(QStringList &lines, const Recordset *rows, const char *dateField, const char *timeField,
              const char *completedField, const char *whatField, const char *whoField, const char *phoneField)
{
    if (!rows || !rows->isOpen())
        return;
    // A field that is not named gives -1, and row.value(-1) returns a null QVariant, so that
    // column comes out empty.
    const auto index = [rows](const char *name) { return name ? rows->fieldIndex(QLatin1String(name)) : -1; };
    const int dateIx = index(dateField), timeIx = index(timeField), completedIx = index(completedField),
              whatIx = index(whatField), whoIx = index(whoField), phoneIx = index(phoneField);
    DateTexts dates;
    const QVector<Bookmark> bookmarks = rows->bookmarks();
    lines.reserve(lines.size() + bookmarks.size());
    QString line;
    for (const Bookmark bookmark : bookmarks) {
        const QVector<QVariant> row = rows->rowAt(bookmark);
        line.clear();
        line += dates.text(row.value(dateIx));
        if (timeIx >= 0 && !row.value(timeIx).toString().trimmed().isEmpty()) {
            line += QLatin1Char(' ');
            appendField(line, row.value(timeIx));
        }
        // For to-dos, the line so far is replaced by what ReminderSets::followUpText makes of it
        // with the row's date and completed flag.
        if (completedIx >= 0)
            line = ReminderSets::followUpText(line, row.value(dateIx), row.value(completedIx));
        // There are always three tabs, even when the fields are missing, so every line has four
        // columns.
        for (const int ix : {whatIx, whoIx, phoneIx}) {
            line += QLatin1Char('\t');
            appendField(line, row.value(ix));
        }
        lines << line;
    }
}

} // namespace

QStringList lines()
{
    const ProgramState &state = ProgramState::instance();
    QStringList result;
    addLines(result, state.toDoReminders.get(), "FollowUpDate", "AppointmentTime", "Completed", "Description",
             "ContactPerson", "ContactPhoneNo");
    // Occasions come after the to-dos and have no time or completed field.
    addLines(result, state.occasionReminders.get(), "Date to remember", nullptr, nullptr, "Occasion", "Name",
             "HomePhone");
    return result;
}

int run(QTextStream &out, QTextStream &err)
{
    // Messages of the data base's opening go to standard error, so that the list stays the list.
    Messages::setPresenter(Messages::terminalPresenter(err, err));
    // This guard is declared before closeAll, so it runs after it, and messages raised while
    // closing still reach err.
    auto quiet = qScopeGuard([] { Messages::setPresenter({}); });
    Connection &connection = Connection::instance();
    connection.setProgram(Connection::Program::Reminder);
    if (!connection.openDataBase()) {
        err << "Error opening database. Exiting application" << Qt::endl;
        return 1;
    }
    // Closes in reverse order of opening: the lists, then the standing record sets, then the data
    // base.
    auto closeAll = qScopeGuard([&connection] {
        ReminderSets::close();
        connection.closeStandingRecordsets();
        connection.closeDataBase();
    });
    try {
        connection.openStandingRecordsets();
        connection.settings()->moveFirst();
    } catch (const EngineError &error) {
        // moveFirst on an empty settings table has no current record. That case gets its own exit
        // code, 2, apart from other failures.
        if (error.number() == Err::NoCurrentRecord) {
            err << "Could not retrieve options - Please start Memvora and set up options first!" << Qt::endl;
            return 2;
        }
        err << ErrorReport::text(error.number(), error.description()) << Qt::endl;
        return 1;
    }
    try {
        connection.database()->readThroughMemoryMap();
        ReminderSets::open(ReminderSets::Period::Today, ReminderSets::Access::ReadOnly);
        for (const QString &line : lines())
            out << line << '\n';
        out.flush();
    } catch (const std::exception &error) {
        const ErrorReport::Failure failure = ErrorReport::describe(error);
        err << ErrorReport::text(failure.number, failure.description) << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace mv::ReminderListing
