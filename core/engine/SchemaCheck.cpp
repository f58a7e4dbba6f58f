#include "core/engine/SchemaCheck.h"

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Sqlite.h"

#include <QMap>
#include <QRegularExpression>

#include <sqlite3.h>

namespace mv::SchemaCheck {

namespace {

// The objects a later schema version added, with that version: a file of an earlier version
// rightly lacks them (the upgrade adds them when the file is opened).
struct Introduced {
    const char *name;
    int version;
};
constexpr Introduced kIntroduced[] = {
    {"MvQueryParameters", 2},  {"IdxSpecOccMonthDay", 3}, {"MvCardUids", 4},
    {"MvResidentSettings", 7}, {"MvReminderNotices", 7},
};

// The tables and triggers of the sync (core/engine/SyncTables) all came with this version.
constexpr int kSyncIntroduced = 6;

int introducedIn(const QString &name)
{
    for (const Introduced &object : kIntroduced)
        if (name.compare(QLatin1String(object.name), Qt::CaseInsensitive) == 0)
            return object.version;
    if (name.startsWith(QLatin1String("MvSync"), Qt::CaseInsensitive))
        return kSyncIntroduced;
    return 0;
}

QString article(const QString &type)
{
    return type == QLatin1String("index") ? QStringLiteral("an") : QStringLiteral("a");
}

struct SchemaObject {
    QString type; // table, index, view, trigger
    QString name;
    QString shape; // what must be equal for the object to be Memvora's
};
using Schema = QMap<QString, SchemaObject>; // by the name folded to lower case, as SQLite compares

// A statement as SQLite keeps it, with the differences of layout that do not change it taken
// out: blank runs, blanks around punctuation, IF NOT EXISTS (SQLite keeps it for some objects).
QString normalized(const QString &statement)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression aroundPunctuation(QStringLiteral(" ?([(),;]) ?"));
    static const QRegularExpression ifNotExists(QStringLiteral("\\bIF NOT EXISTS\\b ?"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString text = statement;
    text.replace(blanks, QStringLiteral(" "));
    text.replace(ifNotExists, QString());
    text.replace(aroundPunctuation, QStringLiteral("\\1"));
    return text.trimmed();
}

QString rowsOf(sqlite3 *db, const QString &query, const QString &name)
{
    QStringList rows;
    sql::Statement st(db, query);
    st.bind(1, name);
    while (st.step()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << st.column(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// A table's shape is what SQLite reports of it: its columns (name, declared type, not null,
// default, key), its foreign keys, the unique and key constraints with their columns, and
// whether it is a table of rows at all (not virtual, not without row ids).
QString tableShape(sqlite3 *db, const QString &name, const QString &statement)
{
    if (normalized(statement).startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return QStringLiteral("virtual:") + normalized(statement);
    QString shape = rowsOf(db,
                           QStringLiteral("SELECT name, upper(type), \"notnull\", dflt_value, pk, hidden "
                                          "FROM pragma_table_xinfo(?1) ORDER BY cid"),
                           name);
    shape += QStringLiteral("\nfk:")
        + rowsOf(db,
                 QStringLiteral("SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete, \"match\" "
                                "FROM pragma_foreign_key_list(?1) ORDER BY id, seq"),
                 name);
    shape += QStringLiteral("\nkind:")
        + rowsOf(db, QStringLiteral("SELECT type, wr, strict FROM pragma_table_list(?1) WHERE schema = 'main'"), name);
    sql::Statement constraints(db,
                               QStringLiteral("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1) "
                                              "WHERE origin <> 'c' ORDER BY name"));
    constraints.bind(1, name);
    while (constraints.step()) {
        shape += QStringLiteral("\nkey:") + constraints.column(1).toString() + constraints.column(2).toString()
            + constraints.column(3).toString() + QLatin1Char(':')
            + rowsOf(db, QStringLiteral("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key"),
                     constraints.column(0).toString());
    }
    return shape;
}

Schema describe(sqlite3 *db)
{
    Schema schema;
    sql::Statement st(db,
                      QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                                     "ESCAPE '\\' ORDER BY rowid"));
    while (st.step()) {
        SchemaObject object {st.column(0).toString(), st.column(1).toString(), {}};
        const QString statement = st.column(2).toString();
        object.shape =
            object.type == QLatin1String("table") ? tableShape(db, object.name, statement) : normalized(statement);
        schema.insert(object.name.toLower(), object);
    }
    return schema;
}

// An in-memory data base made from this build's own statements, for as long as it is read.
class ReferenceFile {
public:
    explicit ReferenceFile(const SchemaScript &reference)
    {
        const int rc = sql::open(QByteArrayLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, &m_db);
        if (rc != SQLITE_OK) {
            const EngineError error = sql::errorFrom(m_db, rc);
            sql::closeConnection(m_db);
            throw error;
        }
        try {
            engine::registerFunctions(m_db);
            sql::exec(m_db, reference.definitions);
        } catch (...) {
            sql::closeConnection(m_db);
            throw;
        }
    }
    ~ReferenceFile() { sql::closeConnection(m_db); }
    ReferenceFile(const ReferenceFile &) = delete;
    ReferenceFile &operator=(const ReferenceFile &) = delete;
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

QStringList differences(sqlite3 *file, const SchemaScript &reference, int version)
{
    Schema expected;
    {
        const ReferenceFile ours(reference);
        expected = describe(ours.get());
    }
    for (auto it = expected.begin(); it != expected.end();)
        it = introducedIn(it->name) > version ? expected.erase(it) : std::next(it);
    const Schema found = describe(file);

    // Tables first, then views, indexes and triggers, each by name: the first line is the one
    // that says most about the file.
    QMap<std::pair<int, QString>, QString> lines;
    const auto add = [&lines](const SchemaObject &object, const QString &line) {
        static const QStringList order {QStringLiteral("table"), QStringLiteral("view"), QStringLiteral("index")};
        const int rank = order.contains(object.type) ? int(order.indexOf(object.type)) : int(order.size());
        lines.insert({rank, object.name.toLower()}, line);
    };
    for (const SchemaObject &object : found) {
        const auto ours = expected.constFind(object.name.toLower());
        if (ours == expected.cend())
            add(object,
                QStringLiteral("%1 %2 %3 that Memvora does not make")
                    .arg(article(object.type), object.type, object.name));
        else if (ours->type != object.type)
            add(object,
                QStringLiteral("%1 is %2 %3 where Memvora has %4 %5")
                    .arg(object.name, article(object.type), object.type, article(ours->type), ours->type));
        else if (ours->shape != object.shape)
            add(object, QStringLiteral("the %1 %2 is not made as Memvora makes it").arg(object.type, object.name));
    }
    for (const SchemaObject &object : expected)
        if (!found.contains(object.name.toLower()))
            add(object, QStringLiteral("the %1 %2 is missing").arg(object.type, object.name));
    return lines.values();
}

QHash<QString, QString> indexDefinitions(const SchemaScript &reference)
{
    const ReferenceFile ours(reference);
    QHash<QString, QString> definitions;
    sql::Statement st(ours.get(),
                      QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    while (st.step())
        definitions.insert(st.column(0).toString().toLower(), st.column(1).toString());
    return definitions;
}

} // namespace mv::SchemaCheck
