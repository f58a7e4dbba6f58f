#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringView>

namespace mv::interchange {

// Writes people as vCards, 4.0 or 3.0, one card each. Fields vCard has no property for travel as
// X-MEMVORA-... properties, so that a card read back gives the same person.
class VCardWriter : public ContactWriter {
public:
    enum class Version { V40, V30 };

    // `device` is open for writing and stays the caller's.
    VCardWriter(QIODevice *device, Version version);

    void write(const ContactRecord &record) override;

    // The UID a person of the book is exported with, the same at every export: a name-based
    // identifier of the person's row.
    static QString personUid(qint64 rowId);
    bool finish(QString &error) override;

private:
    void start(const char *nameAndParameters);
    void appendText(QStringView text);
    void appendDate(const PartialDate &date, bool basic);
    void endLine();
    void textProperty(const char *name, const QString &value);
    void dateProperty(const char *name, const PartialDate &date);
    void flush();

    QIODevice *m_device;
    Version m_version;
    QByteArray m_line; // the property being written, before folding
    QByteArray m_out; // folded lines not yet written to the device
    bool m_failed = false;
};

} // namespace mv::interchange
