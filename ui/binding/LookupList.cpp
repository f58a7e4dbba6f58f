/*
 * Keeps the values of one column of a data control's record set as a list of strings and rebuilds
 * the whole list each time the control re-reads, writes or deletes. Every rebuild is announced
 * through changed(). Lookups on the list ignore case.
 */
#include "ui/binding/LookupList.h"

#include "core/Log.h"
#include "core/engine/EngineError.h"
#include "ui/binding/DataControl.h"

namespace mv {

LookupList::LookupList(QObject *parent) : QObject(parent) {}

DataControl *LookupList::source() const { return m_source; }

void LookupList::setSource(DataControl *control, const QString &field)
{
    // Drops every connection from the old source to this list, so a control no longer set here
    // cannot trigger reloads.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = control;
    m_field = field;
    if (control) {
        connect(control, &DataControl::recordsetChanged, this, &LookupList::reload);
        connect(control, &DataControl::recordWritten, this, &LookupList::reload);
        connect(control, &DataControl::recordDeleted, this, &LookupList::reload);
    }
    // Runs even for a null control, leaving the list empty and still emitting changed().
    reload();
}

int LookupList::indexOf(const QString &text) const
{
    // Linear scan; when two entries differ only in case, the lower index is returned.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void LookupList::reload()
{
    // No source, a closed record set or an unknown field all leave the list empty.
    QStringList items;
    const Recordset *recordset = m_source ? m_source->recordset() : nullptr;
    if (recordset && recordset->isOpen()) {
        const int field = recordset->fieldIndex(m_field);
        if (field >= 0) {
            for (const Bookmark bookmark : recordset->bookmarks()) {
                try {
                    items << recordset->rowAt(bookmark).value(field).toString();
                } catch (const EngineError &error) {
                    // removed by another program since the list was opened
                    logIgnored(lcBinding(), "Reading an item of a drop-down list", error);
                }
            }
        }
    }
    m_items = items;
    // Emitted on every reload, even when the entries came out the same.
    Q_EMIT changed();
}

} // namespace mv
