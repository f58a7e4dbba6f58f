#include "core/engine/Workspace.h"

#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/engine/FileOps.h"
#include "core/engine/Sqlite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <openssl/evp.h>
#include <sqlite3.h>

namespace mv {

namespace {

constexpr int kIterations = 20000;
// The counts an account record may hold. Below the floor the hash is too cheap to guess at;
// above the ceiling every opening would spend minutes or days deriving the key, so the record
// is not one Memvora wrote: the file is treated as damaged, before any hashing.
constexpr qint64 kMinIterations = 1000;
constexpr qint64 kMaxIterations = 200000;

QString &systemPath()
{
    static QString path;
    return path;
}

// PBKDF2 with HMAC-SHA-256, the digest every account record holds. Every opening of a data base
// pays for it, so it is taken from libcrypto, which keeps the HMAC's padded key states from one
// round to the next and hashes with the processor's SHA instructions where there are any:
// several times quicker than hashing each round whole with QMessageAuthenticationCode.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw EngineError::standard(Err::OutOfMemory);
    return key;
}

// Constant-time comparison, so a wrong password takes as long as a nearly right one.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A work group file made before Memvora marked its files is marked once it has admitted the
// user; when that cannot be done (a read-only file) it is still recognised by its table.
void stampEarlierBuild(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sql::open(QFile::encodeName(path), SQLITE_OPEN_READWRITE, &db) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        try {
            FileCheck::stamp(db, FileCheck::Kind::Workgroup);
        } catch (const EngineError &error) {
            qCWarning(sql::log()).noquote() << "marking" << path << "failed, ignored:" << error.what();
        }
    }
    sql::closeConnection(db);
}

} // namespace

void Workspace::setSystemDatabase(const QString &path) { systemPath() = path; }
QString Workspace::systemDatabase() { return systemPath(); }

Workspace Workspace::create(const QString &name, const QString &user, const QString &password)
{
    const QString path = systemPath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw EngineError::standard(Err::WorkgroupMissing, QFileInfo(path).fileName());
    sqlite3 *db = nullptr;
    int rc = sql::open(QFile::encodeName(path), SQLITE_OPEN_READONLY, &db);
    if (rc != SQLITE_OK) {
        sql::closeConnection(db);
        throw EngineError::standard(Err::WorkgroupMissing, QFileInfo(path).fileName());
    }
    QByteArray salt, hash;
    qint64 iterations = 0;
    bool found = false;
    bool earlierBuild = false;
    try {
        sqlite3_busy_timeout(db, 5000);
        const FileCheck::Verdict verdict = FileCheck::examine(db, FileCheck::Kind::Workgroup);
        if (verdict != FileCheck::Verdict::Marked && verdict != FileCheck::Verdict::EarlierBuild)
            throw EngineError::standard(Err::WorkgroupCorrupt);
        earlierBuild = verdict == FileCheck::Verdict::EarlierBuild;
        sql::Statement st(db,
                          QStringLiteral("SELECT Salt, PasswordHash, Iterations FROM MvAccounts WHERE UserName=?1"));
        st.bind(1, user);
        if (st.step()) {
            found = true;
            salt = st.column(0).toByteArray();
            hash = st.column(1).toByteArray();
            iterations = st.column(2).toLongLong();
        }
    } catch (const EngineError &) {
        sql::closeConnection(db);
        throw EngineError::standard(Err::WorkgroupCorrupt, QFileInfo(path).fileName());
    }
    sql::closeConnection(db);
    if (found && (salt.size() < 8 || hash.size() != 32 || iterations < kMinIterations || iterations > kMaxIterations))
        throw EngineError::standard(Err::WorkgroupCorrupt, QFileInfo(path).fileName());
    if (!found || !sameBytes(derive(password, salt, int(iterations)), hash))
        throw EngineError::standard(Err::BadAccount);
    if (earlierBuild)
        stampEarlierBuild(path);
    return Workspace(name, user);
}

void Workspace::createSystemDatabase(const QString &path, const QString &user, const QString &password)
{
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    if (sql::open(QFile::encodeName(temp), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) != SQLITE_OK) {
        const EngineError error = sql::errorFrom(db, sqlite3_errcode(db), path);
        sql::closeConnection(db);
        throw error;
    }
    try {
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
        sql::exec(db,
                  QStringLiteral("PRAGMA journal_mode=DELETE;"
                                 "CREATE TABLE MvAccounts (UserName TEXT PRIMARY KEY, Salt BLOB NOT NULL, "
                                 "PasswordHash BLOB NOT NULL, Iterations INTEGER NOT NULL);")
                      + FileCheck::markStatements(FileCheck::Kind::Workgroup, FileCheck::kWorkgroupVersion));
        QByteArray salt(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
        sql::Statement st(db, QStringLiteral("INSERT INTO MvAccounts VALUES (?1, ?2, ?3, ?4)"));
        st.bind(1, user);
        st.bind(2, salt);
        st.bind(3, derive(password, salt, kIterations));
        st.bind(4, kIterations);
        st.step();
    } catch (...) {
        sql::closeConnection(db);
        QFile::remove(temp);
        throw;
    }
    sql::closeConnection(db);
    replaceFile(temp, path);
}

std::unique_ptr<Database> Workspace::openDatabase(const QString &path)
{
    if (!m_open)
        throw EngineError::standard(Err::ObjectInvalid);
    return Database::open(path);
}

} // namespace mv
