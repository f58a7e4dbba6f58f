#pragma once

#include "FieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace mv {

// A search criterion of the form the windows build: "[LastName] Like 'sm*'",
// "[NameID] = 12", "[Completed] = True And Not [Notes] Is Null", ...
// The text is parsed into a tree and evaluated here against a row's values; it never
// reaches the data base as code. A malformed criterion raises the engine's error 3077.
class Criteria {
public:
    struct Node;
    // Looks up a field of the record set by name; returns its index or -1.
    using FieldLookup = std::function<int(const QString &name)>;
    using FieldTypeOf = std::function<DataType(int index)>;

    Criteria(const QString &text, const FieldLookup &lookup, const FieldTypeOf &typeOf);
    ~Criteria();
    Criteria(Criteria &&) noexcept;
    Criteria &operator=(Criteria &&) noexcept;

    const QString &text() const { return m_text; }
    // Indexes of the fields the criterion reads.
    const QList<int> &fields() const { return m_fields; }
    // True when the row matches; `valueAt` gives a field's value as the record set reports it.
    bool matches(const std::function<QVariant(int index)> &valueAt) const;

private:
    QString m_text;
    QList<int> m_fields;
    std::unique_ptr<Node> m_root;
};

// Like with the engine's wildcards: * any run, ? one character, # one digit, [abc] a set; no case.
bool likeMatch(const QString &value, const QString &pattern);

} // namespace mv
