#pragma once

// A real CardDAV server for the sync tests: Radicale on 127.0.0.1 with a free port, its own
// storage folder and users with plain htpasswd passwords, stopped when the test ends.

#include "sync/DavClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

class RadicaleServer {
public:
    // `users`: "name:password" lines. With `tls`, it speaks HTTPS with a self-signed certificate
    // for 127.0.0.1 made by openssl (certificate()).
    explicit RadicaleServer(const QStringList &users, bool tls = false) : m_tls(tls)
    {
        m_port = freePort();
        m_scheme = tls ? QStringLiteral("https") : QStringLiteral("http");
        writeFile(QStringLiteral("users"), users.join(QLatin1Char('\n')).toUtf8() + '\n');
        start();
    }
    ~RadicaleServer() { stop(); }

    // Started again on the same address with the same storage, under a new self-signed
    // certificate: another fingerprint.
    void renewCertificate()
    {
        stop();
        start();
    }

    bool ready() const { return m_ready; }
    QString url() const { return QStringLiteral("%1://127.0.0.1:%2/").arg(m_scheme).arg(m_port); }
    QString certificate() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    // The SHA-256 fingerprint of the certificate, as Memvora shows it: "AB:CD:...".
    QString fingerprint() const
    {
        QFile pem(certificate());
        return pem.open(QIODevice::ReadOnly) ? mv::sync::DavClient::fingerprint(QSslCertificate(pem.readAll()))
                                             : QString();
    }
    QString folder() const { return m_dir.path(); }

    // A port nobody listens on at the moment.
    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

private:
    void start()
    {
        QString ssl;
        if (m_tls) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                           certificate()});
            openssl.waitForFinished(60000);
            ssl = QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n")
                      .arg(certificate(), m_dir.filePath(QStringLiteral("key.pem")));
        }
        writeFile(QStringLiteral("config"),
                  QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n%4"
                                 "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\nhtpasswd_encryption = plain\n"
                                 "[storage]\nfilesystem_folder = %3\n"
                                 "[rights]\ntype = owner_only\n"
                                 "[logging]\nlevel = warning\n")
                      .arg(m_port)
                      .arg(m_dir.filePath(QStringLiteral("users")), m_dir.filePath(QStringLiteral("collections")), ssl)
                      .toUtf8());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test that dies (a broken pipe, a crash) takes its server with it.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral("radicale"),
                        {QStringLiteral("--config"), m_dir.filePath(QStringLiteral("config"))});
        // Ready once it takes connections.
        m_ready = false;
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            if (probe.waitForConnected(200)) {
                m_ready = true;
                break;
            }
            m_process.waitForFinished(100);
        }
    }

    void stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_scheme;
    bool m_tls = false;
    bool m_ready = false;
};
