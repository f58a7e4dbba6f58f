#pragma once

#include "interchange/formats/ContactRecord.h"
#include "interchange/formats/VCardLines.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace mv::interchange {

// Everything one card says, gathered while its lines are read, made a record of the book at
// END:VCARD: the fields it maps, what the book has no field for kept labelled in the notes, and a
// notice for the import's summary of each thing kept elsewhere or left out.
class VCardRecordBuilder {
public:
    explicit VCardRecordBuilder(qint64 beginLine) : m_beginLine(beginLine) {}

    // Whether what the book has no field for is kept labelled in the notes (an import), or left
    // to the card it came from (a sync, which sends the server's own card text back).
    void setKeepUnmappedInNotes(bool keep) { m_keepUnmapped = keep; }

    void add(const VCardProperty &property);
    void skippedLine(qint64 line)
    {
        m_notices.append(QStringLiteral("line %1 could not be read and was skipped").arg(line));
    }
    void finish(ContactRecord &record);

private:
    enum class PhoneSlot { Home, Work, Mobile, FaxHome, FaxWork, Car, AnyFax, Untyped, Pager };

    struct Phone {
        QString number;
        PhoneSlot slot;
    };

    struct Email {
        QString address;
        int rank; // 1 the preferred one, 100 one without a preference
    };

    enum class AddressKind { Home, Work, Untyped };

    struct Address {
        QList<QString> lines; // the street's lines, then the extended address and the post office box
        QString city, region, postalCode, country;
        AddressKind kind;
    };

    // An occasion as the card gives it, read into a date when the card is complete and its labels known.
    struct PendingOccasion {
        QString dateText;
        QString kind; // empty for a phone's dated item until its label is known
        QByteArray group; // the item group of a phone's dated item
        int omittedYear = 0;
        bool textValue = false; // vCard 4.0 VALUE=text: words rather than a date
    };

    struct GroupLabel {
        QByteArray group;
        QString label;
    };

    static QString addressText(const Address &address);
    QString text(const VCardProperty &property);
    QString decodedText(const VCardProperty &property);
    QList<QStringView> components(QStringView value) const;
    // A component's list items (vCard 3.0 and 4.0; 2.1 has no lists, its commas are text).
    QString listText(QStringView component, QStringView separator) const;
    void addName(QStringView value);
    void addPhone(const VCardProperty &property, const QString &value);
    void addAddress(const VCardProperty &property, const QString &value);
    void addRelated(const QString &name, const QString &relation);
    void addMemvoraOccasion(const QString &value);
    void notice(const QString &text)
    {
        if (!m_notices.contains(text))
            m_notices.append(text);
    }
    void finishNames(ContactRecord &record);
    void finishPhones(ContactRecord &record);
    void finishAddresses(ContactRecord &record);
    void finishOccasions(ContactRecord &record);

    qint64 m_beginLine;
    bool m_keepUnmapped = true;
    bool m_version21 = false;
    bool m_hasName = false;
    QString m_prefix, m_first, m_middle, m_last, m_formattedName, m_uid;
    QString m_nickName, m_company, m_title;
    QString m_spouse, m_children;
    std::optional<QString> m_memvoraChildren, m_relationship, m_hobbies;
    bool m_labels = false;
    QList<Email> m_emails;
    QList<Phone> m_phones;
    QList<Address> m_addresses;
    QList<PendingOccasion> m_occasions;
    QList<ContactOccasion> m_memvoraOccasions;
    QList<GroupLabel> m_labelsOfGroups;
    QStringList m_notes; // the card's own notes
    QStringList m_keptLines; // what the book has no field for, labelled, after the notes
    QStringList m_notices;
    QStringDecoder m_utf8 {QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

} // namespace mv::interchange
