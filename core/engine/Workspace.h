#pragma once

#include "core/engine/Database.h"

#include <QString>

#include <memory>

namespace mv {

// The work group: a file of user accounts (the salted hash of each password, never the
// password) that must admit the user before any data base is opened.
class Workspace {
public:
    // Where the accounts are kept, for every workspace created afterwards.
    static void setSystemDatabase(const QString &path);
    static QString systemDatabase();

    // Checks the account against the work group file. Raises 3028 when the file is missing,
    // 3173 when it is damaged and 3029 for an unknown user or a wrong password.
    static Workspace create(const QString &name, const QString &user, const QString &password);

    // Writes a new work group file holding one account (used when the program is installed).
    static void createSystemDatabase(const QString &path, const QString &user, const QString &password);

    const QString &name() const { return m_name; }
    const QString &user() const { return m_user; }
    std::unique_ptr<Database> openDatabase(const QString &path);
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }

private:
    Workspace(QString name, QString user) : m_name(std::move(name)), m_user(std::move(user)) {}
    QString m_name;
    QString m_user;
    bool m_open = true;
};

} // namespace mv
