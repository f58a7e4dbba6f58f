#include "sync/ToDoSync.h"

#include "sync/DavXml.h"
#include "sync/ItemSync.h"
#include "sync/ToDoMerge.h"
#include "sync/ToDoPatch.h"

namespace mv::sync {

using interchange::ToDoEntry;

namespace {

// The book's to-dos as VTODOs.
struct ToDos {
    static constexpr bool optional = true;
    using Record = ToDoEntry;
    SyncStore &store;
    const QString noun = QStringLiteral("to-do");
    const QString plural = QStringLiteral("to-dos"); // as the progress names them
    const QString extension = QStringLiteral(".ics");
    const QByteArray mediaType = "text/calendar; charset=utf-8";
    // Empty, so the item's UID is the name itself, with no prefix.
    const QString uidPrefix = {}; // the UID is the name itself

    // False when the server's text holds no usable VTODO.
    bool read(const QByteArray &text, Record &entry) const { return ToDoPatch::read(text, entry); }
    QByteArray create(const Record &entry, const QString &uid) const { return ToDoPatch::create(entry, uid); }
    QByteArray patch(const QByteArray &text, const Record &before, const Record &after) const
    {
        return ToDoPatch::patch(text, before, after);
    }
    bool same(const Record &a, const Record &b) const { return sameToDo(a, b); }
    ToDoMergeResult merge(const Record &base, const Record &local, const Record &server) const
    {
        return mergeToDo(base, local, server);
    }
    bool readLocal(qint64 id, Record &entry) const { return store.readToDo(id, entry); }
    qint64 add(const Record &entry) const { return store.addToDo(entry); }
    void write(qint64 id, const Record &entry) const { store.writeToDo(id, entry); }
    void remove(qint64 id) const { store.deleteToDo(id); }
    void appendNotesLine(qint64 id, const QString &line) const { store.appendToDoNotesLine(id, line); }
    // The name shown to the user: the trimmed description, else "To-do of" with the follow-up date
    // in ISO form, else plain "To-do".
    QString nameOf(const Record &entry) const
    {
        if (!entry.description.trimmed().isEmpty())
            return entry.description.trimmed();
        return entry.followUpDate.isValid()
            ? QStringLiteral("To-do of %1").arg(entry.followUpDate.toString(Qt::ISODate))
            : QStringLiteral("To-do");
    }
    // Apart from the people's: a to-do and a person of one row number are two items.
    QByteArray uidSeed(qint64 id) const { return "todo-" + QByteArray::number(id); }
    // Two to-dos of one description may well be two tasks: a server's to-do is never taken for one
    // of the book's.
    qint64 sameWithoutItem(const Record &) const { return 0; }
};

} // namespace

// The first entry is the well-known path from which CalDAV discovery starts. Each value fills the
// next member of CollectionKind, in the order that struct declares them.
CollectionKind ToDoSync::kind()
{
    return {QStringLiteral("/.well-known/caldav"),
            DavBodies::calendarHome(),
            &DavResponse::calendarHome,
            DavBodies::calendars(),
            [](const DavResponse &r) {
                // Takes a calendar that lists VTODO among the components it supports, or lists
                // none at all, which counts as accepting any.
                return r.isCalendar && (r.components.isEmpty() || r.components.contains(QLatin1String("VTODO")));
            },
            "MKCALENDAR",
            DavBodies::makeToDoCalendar(QStringLiteral("Memvora to-dos")),
            QStringLiteral("memvora-todos/"),
            &DavBodies::calendarMultiget,
            &DavResponse::calendarData,
            QStringLiteral("ToDoCalendarUrl"),
            QStringLiteral("ToDoCalendarToken"),
            QStringLiteral("ToDoCalendarDate"),
            QStringLiteral("todo"),
            QStringLiteral("Finding the to-do calendar"),
            QStringLiteral("Listing the calendars"),
            QStringLiteral("Making a calendar for the to-dos on the server"),
            QStringLiteral("Listing the to-do calendar"),
            QStringLiteral("Listing the to-do calendar's changes"),
            QStringLiteral("Fetching to-dos"),
            QStringLiteral("Fetching a to-do")};
}

ToDoSync::ToDoSync(Database &db, DavClient &client, const QUrl &server)
    : m_store(db, QStringLiteral("todo")),
      m_collection(client, m_store, server, kind())
{}

bool ToDoSync::run(SyncReport &report, QString &error, const ProgressReport &progress)
{
    // The user keeps the to-dos in the book only: the server is not asked for a calendar.
    if (m_store.setting(kind().urlSetting) == DavCollection::noCollection)
        return true;
    // The adapter and the sync live only for this run, and both refer to the store.
    ToDos toDos {m_store};
    ItemSync<ToDos> sync(toDos, m_store, m_collection, progress);
    return sync.run(report, error);
}

} // namespace mv::sync
