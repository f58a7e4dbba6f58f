#pragma once

#include "core/engine/FieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mv {

// A compiled Like pattern: * any run, ? one character, # one ASCII digit, [a-c] and [!a-c] a set
// or its complement. Letters match without regard to case by Unicode simple case folding, one
// character against one character ("ſmith" is "SMITH", the Kelvin sign is a K, "ß" is not "ss"),
// whether the text arrives decoded or as the stored UTF-8 bytes. Matching walks the text once and
// steps back only to the last star, so no pattern takes more than text length x pattern length.
class LikePattern {
public:
    explicit LikePattern(const QString &pattern);
    bool matches(const QString &value) const;
    // The same answer for a value as stored (UTF-8); a value in plain ASCII is not decoded.
    bool matchesUtf8(const char *value, int length) const;

    struct Element {
        enum Kind { Star, Any, Digit, Char, Set } kind = Char;
        char32_t ch = 0; // Char: the folded character
        bool negated = false;
        // Set: each range as written and as folded; a character belongs when it or its folded
        // form lies within the bounds.
        struct Range {
            char32_t low, high, foldedLow, foldedHigh;
        };
        std::vector<Range> ranges;
    };

private:
    template<typename Text> bool matchElements(const Text &text) const;

    // Patterns of plain text with at most a star at either end are the common searches; on an
    // ASCII value they are compared as bytes.
    enum class Shape { Exact, Prefix, Suffix, Contains, General } m_shape = Shape::General;
    std::vector<Element> m_elements;
    QByteArray m_asciiText; // the folded text of the shapes above, when it is ASCII
};

// A search criterion of the form the windows build: "[LastName] Like 'sm*'",
// "[NameID] = 12", "[Completed] = True And Not [Notes] Is Null", ...
// The text is parsed into a tree and evaluated here against a row's values; it never
// reaches the data base as code. A malformed criterion raises the engine's error 3077, and so
// does one nested (parentheses, Not) deeper than `maxNesting`: And and Or chains of any length
// are read and evaluated in a loop, but each level of nesting costs stack.
class Criteria {
public:
    struct Node;
    // Looks up a field of the record set by name; returns its index or -1.
    using FieldLookup = std::function<int(const QString &name)>;
    using FieldTypeOf = std::function<DataType(int index)>;

    static constexpr int maxNesting = 200;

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
