#pragma once

// What the sync tests share: a book of their own synced by `mvdb sync`, and servers that answer
// what a real one cannot be made to.

#include "tests/support/MvdbRun.h"
#include "tests/support/SqliteFiles.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>

inline const QString kPassword = QStringLiteral("secret");

// A data folder with its own copy of the data base, and the tool run on it.
class Book {
public:
    MvdbOutput mvdb(const QStringList &arguments) const { return runMvdb(m_dir.path(), arguments); }
    // Changes the book as a script would, through `mvdb sql`.
    void sql(const QString &statement) const
    {
        const MvdbOutput out = mvdb({QStringLiteral("sql"), statement});
        QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
    }
    QString value(const QString &query) const { return mv::SqliteFiles::value(m_dir.dataBase(), query); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.file(name); }
    QString dataBase() const { return m_dir.dataBase(); }

    void setUp(const QString &server, const QString &user, const QString &password = kPassword) const
    {
        QFile file(m_dir.file(QStringLiteral("password")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(password.toUtf8() + '\n');
        file.close();
        const MvdbOutput out =
            mvdb({QStringLiteral("sync"), QStringLiteral("--setup"), server, QStringLiteral("--user"), user,
                  QStringLiteral("--password-command"), QStringLiteral("cat '%1'").arg(file.fileName())});
        QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
        QCOMPARE(out.lines, QStringList {QStringLiteral("Sync account set up: %1 at %2").arg(user, server)});
    }

    // Syncs and checks the summary line.
    void sync(const QString &summary) const
    {
        const MvdbOutput out = mvdb({QStringLiteral("sync")});
        QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
        QVERIFY2(!out.lines.isEmpty() && out.lines.first() == summary,
                 qPrintable(out.lines.join(QLatin1Char('\n')) + QStringLiteral(" / expected ") + summary));
    }

private:
    TestProgramDir m_dir;
};

// A field of the person of that first name.
inline QString personField(const Book &book, const QString &column, const QString &firstName)
{
    return book.value(QStringLiteral("SELECT %1 FROM TblNameAddress WHERE FirstName = '%2'").arg(column, firstName));
}

// A server that answers every request with the same bytes, whatever they are: what a broken or
// hostile server sends, which a real one cannot be made to.
class FixedAnswerServer : public QObject {
public:
    // The answer to one whole request, as the server sends it; empty: none of its own.
    using Answer = std::function<QByteArray(const QByteArray &request)>;
    explicit FixedAnswerServer(QByteArray answer) : FixedAnswerServer([answer](const QByteArray &) { return answer; })
    {}
    explicit FixedAnswerServer(Answer answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    // The whole request: its headers, and the body they announce.
                    const qsizetype end = m_request.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const qsizetype header = m_request.left(end).toLower().indexOf("content-length:");
                    const qsizetype length =
                        header < 0 ? 0 : m_request.mid(header + 15).split('\r').value(0).trimmed().toLongLong();
                    if (m_request.size() < end + 4 + length)
                        return;
                    const QByteArray request = m_request;
                    m_request.clear();
                    socket->write(m_answer(request));
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    Answer m_answer;
    QByteArray m_request;
};

// Runs `mvdb sync` while this process answers as the server; its standard output, lines.
inline MvdbOutput syncServedHere(const Book &book)
{
    QProcess run;
    run.start(TestProgramDir::programBin() + QStringLiteral("/mvdb"),
              {QStringLiteral("--dir"), book.path(), QStringLiteral("sync")});
    MvdbOutput out;
    if (!QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 60000))
        return out;
    out.exitCode = run.exitCode();
    out.lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    out.errors = QString::fromUtf8(run.readAllStandardError());
    return out;
}

// Radicale behind a server of fixed answers: a request `answer` has an answer for gets it, every
// other goes to Radicale and its answer back (one request a connection).
inline FixedAnswerServer::Answer orRadicale(const QString &radicaleUrl, const FixedAnswerServer::Answer &answer)
{
    const quint16 port = QUrl(radicaleUrl).port();
    return [port, answer](const QByteArray &request) {
        const QByteArray own = answer(request);
        if (!own.isEmpty())
            return own;
        const qsizetype end = request.indexOf("\r\n\r\n");
        QList<QByteArray> headers;
        for (const QByteArray &line : request.left(end).split('\n'))
            if (!line.toLower().startsWith("connection:"))
                headers << line.trimmed();
        headers << "Connection: close";
        QTcpSocket radicale;
        radicale.connectToHost(QHostAddress::LocalHost, port);
        if (!radicale.waitForConnected(10000))
            return QByteArray("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        radicale.write(headers.join("\r\n") + "\r\n\r\n" + request.mid(end + 4));
        QByteArray reply;
        while (radicale.waitForReadyRead(30000) || radicale.bytesAvailable())
            reply += radicale.readAll();
        return reply;
    };
}

// An answer of the given status and body.
inline QByteArray httpAnswer(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/xml\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
