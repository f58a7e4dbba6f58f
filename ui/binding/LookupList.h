#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace mv {

class DataControl;

// The entries of one column (normally `Desc`) of a data control's record set, read again
// whenever the data control re-reads, writes or deletes. The list behind a data combo and a
// grid column's drop-down.
class LookupList : public QObject {
    Q_OBJECT
public:
    explicit LookupList(QObject *parent = nullptr);

    void setSource(DataControl *control, const QString &field = QStringLiteral("Desc"));
    DataControl *source() const;
    const QStringList &items() const { return m_items; }
    // Lookup entries match the way a person reads them: case does not matter.
    int indexOf(const QString &text) const;
    bool contains(const QString &text) const { return indexOf(text) >= 0; }

Q_SIGNALS:
    void changed();

private:
    void reload();

    QPointer<DataControl> m_source;
    QString m_field;
    QStringList m_items;
};

} // namespace mv
