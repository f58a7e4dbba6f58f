#include "sync/FieldMerge.h"

#include "interchange/ContactFields.h"

#include <QDate>

#include <algorithm>

namespace mv::sync {

using interchange::ContactOccasion;
using interchange::ContactRecord;

namespace {

// How a notes line names a field; the address book's own caption where it reads well.
QString captionOf(const interchange::ContactField &field)
{
    if (field.member == &ContactRecord::emailAddress)
        return QStringLiteral("e-mail");
    return QString::fromLatin1(field.caption);
}

// An occasion compared as the user sees it, whichever row it is.
bool sameOccasion(const ContactOccasion &a, const ContactOccasion &b)
{
    return a.date == b.date && a.kind.compare(b.kind, Qt::CaseInsensitive) == 0 && a.notes == b.notes;
}

bool containsOccasion(const QList<ContactOccasion> &list, const ContactOccasion &o)
{
    return std::any_of(list.begin(), list.end(), [&](const ContactOccasion &x) { return sameOccasion(x, o); });
}

QList<ContactOccasion> mergeOccasions(const QList<ContactOccasion> &base, const QList<ContactOccasion> &local,
                                      const QList<ContactOccasion> &server)
{
    QList<ContactOccasion> merged;
    // The book's occasions, less those the server removed; then the server's additions.
    for (const ContactOccasion &o : local)
        if (!(containsOccasion(base, o) && !containsOccasion(server, o)))
            merged << o;
    for (const ContactOccasion &o : server)
        if (!containsOccasion(base, o) && !containsOccasion(merged, o)) {
            ContactOccasion added = o;
            added.rowId = 0;
            merged << added;
        }
    return merged;
}

bool sameOccasions(const QList<ContactOccasion> &a, const QList<ContactOccasion> &b)
{
    if (a.size() != b.size())
        return false;
    for (const ContactOccasion &o : a)
        if (!containsOccasion(b, o))
            return false;
    return true;
}

} // namespace

bool mergeField(const QString &base, const QString &local, const QString &server, QString &merged)
{
    merged = local;
    if (server == base || server == local)
        return false; // the server changed nothing here, or changed it as the book did
    if (local == base) {
        merged = server; // only the server changed it
        return false;
    }
    return true;
}

MergeResult merge(const ContactRecord &base, const ContactRecord &local, const ContactRecord &server)
{
    MergeResult result;
    result.merged = local;
    for (const interchange::ContactField &field : interchange::contactFields()) {
        const QString &l = local.*field.member, &s = server.*field.member;
        if (!mergeField(base.*field.member, l, s, result.merged.*field.member))
            continue;
        if (field.member == &ContactRecord::notes)
            continue; // both changed the notes: the book's stay, the server's go to the conflicts
        result.conflicts.append({captionOf(field), l, s});
    }
    if (server.notes != base.notes && local.notes != base.notes && server.notes != local.notes)
        result.conflicts.append({QStringLiteral("notes"), local.notes, server.notes});
    if (server.includeInLabelsReport != base.includeInLabelsReport
        && local.includeInLabelsReport == base.includeInLabelsReport)
        result.merged.includeInLabelsReport = server.includeInLabelsReport;
    result.merged.occasions = mergeOccasions(base.occasions, local.occasions, server.occasions);
    return result;
}

bool sameFields(const ContactRecord &a, const ContactRecord &b)
{
    for (const interchange::ContactField &field : interchange::contactFields())
        if (a.*field.member != b.*field.member)
            return false;
    return a.includeInLabelsReport == b.includeInLabelsReport && sameOccasions(a.occasions, b.occasions);
}

QString conflictNotesLine(const FieldConflict &conflict, const QDate &day)
{
    return QStringLiteral("%1 Also changed on the server: %2 %3")
        .arg(day.toString(Qt::ISODate), conflict.caption, conflict.serverValue);
}

} // namespace mv::sync
