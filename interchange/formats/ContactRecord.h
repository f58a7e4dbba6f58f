#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace mv::interchange {

// A date as an address book file gives it: a birthday from a phone often has no year.
struct PartialDate {
    int year = 0; // 0: the year is unknown
    int month = 0;
    int day = 0;

    bool hasYear() const { return year != 0; }
    // A real day of the year; a day without a year may be 29 February.
    bool isValid() const;
    bool operator==(const PartialDate &) const = default;
};

// The kinds of occasion the files name; any other kind is carried as its own label.
inline constexpr const char *birthdayKind = "Birthday";
inline constexpr const char *anniversaryKind = "Anniversary";

struct ContactOccasion {
    PartialDate date;
    QString kind; // "Birthday", "Anniversary", or the label the file gave the date
    QString notes; // the occasion's own notes
    qint64 rowId = 0; // the occasion's row when it came from the book, for stable identifiers

    bool operator==(const ContactOccasion &) const = default;
};

// One person as the files carry it between address books, with the book's own fields. The names
// are the columns of the person's row; the data base side maps them one to one.
struct ContactRecord {
    QString prefix;
    QString firstName;
    QString middleInitial;
    QString lastName;
    QString nickName;
    QString spouseName;
    QString childrenNames;
    QString relationship;
    QString emailAddress;
    QString address1;
    QString address2;
    QString city;
    QString stateRegion;
    QString postalCode;
    QString country;
    QString homePhone;
    QString faxNumberHome;
    QString mobilePhone;
    QString workPhone;
    QString faxNumberWork;
    QString carPhone;
    QString companyName;
    QString title;
    QString hobbiesDetails;
    QString notes;
    bool includeInLabelsReport = false;
    QList<ContactOccasion> occasions;

    qint64 rowId = 0; // the person's row when it came from the book, for stable identifiers
    QString uid; // the card's own identifier (its UID), when it came from a card that gave one
    qint64 sourceLine = 0; // the line of the file the card or row began on, for the summary
    // What the reader kept elsewhere or left out, one sentence each, for the import's summary:
    // "work address kept in the notes".
    QStringList notices;

    bool operator==(const ContactRecord &) const = default;
};

// A card or row the reader could not make a person of; the rest of the file is still read.
struct ReadProblem {
    qint64 line = 0;
    QString message;
};

// Reads people one at a time from a file, so memory does not grow with the file.
class ContactReader {
public:
    enum class Result { Record, Problem, End };
    virtual ~ContactReader() = default;
    // The next person into `record`, or a card that could not be read into `problem`.
    virtual Result next(ContactRecord &record, ReadProblem &problem) = 0;
    // Bytes consumed so far and in all, for a progress bar.
    virtual qint64 position() const = 0;
    virtual qint64 size() const = 0;
};

// Writes people one at a time.
class ContactWriter {
public:
    virtual ~ContactWriter() = default;
    virtual void write(const ContactRecord &record) = 0;
    // Flushes the file; false with `error` set when the device failed.
    virtual bool finish(QString &error) = 0;
};

// The end of writing a file: a file device is flushed, and a failure met on the way or in the flush
// is told in `error` (the device's own text). Every writer ends through it.
bool finishDevice(QIODevice *device, bool failed, QString &error);

} // namespace mv::interchange
