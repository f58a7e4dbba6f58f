#pragma once

#include "core/engine/FieldType.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace mv {

// A compiled Like pattern. The common shapes ("abc", "abc*", "*abc", "*abc*") are compared
// directly; anything else goes through a regular expression.
class LikePattern {
public:
    explicit LikePattern(const QString &pattern);
    bool matches(const QString &value) const;
    // For a pattern of plain ASCII text: compares the UTF-8 bytes of a value without decoding
    // them (a non-ASCII byte can never equal an ASCII letter, whatever its case).
    bool isAsciiText() const { return m_kind != Kind::Regex && m_ascii; }
    bool matchesUtf8(const char *value, int length) const;

private:
    enum class Kind { Exact, Prefix, Suffix, Contains, Regex } m_kind = Kind::Regex;
    QString m_text;
    QByteArray m_utf8;
    bool m_ascii = false;
    QRegularExpression m_regex;
};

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

    // Set when the whole criterion is "[Field] Like 'pattern'" (or Not Like): the record set
    // can then test the stored text directly.
    struct SimpleLike {
        int field;
        const LikePattern *pattern;
        bool negated;
    };
    std::optional<SimpleLike> simpleLike() const;

private:
    QString m_text;
    QList<int> m_fields;
    std::unique_ptr<Node> m_root;
};

// A text as a literal of a criterion, between apostrophes with any apostrophe inside doubled:
// whatever a user typed ("O'Brien") stays a value and never ends the literal early.
QString quotedText(const QString &text);

// Like with the engine's wildcards: * any run, ? one character, # one digit, [abc] a set; no case.
bool likeMatch(const QString &value, const QString &pattern);

} // namespace mv
