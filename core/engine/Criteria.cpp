/*
 * Parses the text of a criterion into a tree of Criteria::Node and evaluates that tree for one row
 * at a time with three-valued logic. The criterion holds bracketed or bare field names, literals,
 * comparisons, Like, Is Null, Not, And, Or and parentheses. Lexer turns the text into tokens.
 * Parser builds the tree by recursive descent, with Or binding loosest, then And, Not, a
 * comparison and an operand, and it records each field index it meets. A Like with a literal
 * pattern compiles one LikePattern, which also has fast ways for plain ASCII values in UTF-8.
 * matches() asks a callback for field values, and a Null outcome counts as no match.
 */
#include "core/engine/Criteria.h"

#include "core/engine/EngineError.h"

#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace mv {

namespace {

enum class Tok { End, Field, Ident, Number, String, Date, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

// Holds references to the text, not copies, so the strings must outlive the lexer. m_whole is the
// text quoted in the error.
class Lexer {
public:
    Lexer(const QString &text, const QString &whole) : m_s(text), m_whole(whole) {}

    Token next()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_s.size())
            return {Tok::End, {}};
        const QChar c = m_s[m_pos];
        // A bracketed name runs to the first ']', with no escape, so a name in brackets cannot
        // hold ']'.
        if (c == QLatin1Char('[')) {
            const qsizetype end = m_s.indexOf(QLatin1Char(']'), m_pos + 1);
            if (end < 0)
                fail();
            Token t {Tok::Field, m_s.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
            return t;
        }
        // Either quote opens a string, and the same quote doubled stands for one: 'O''Brien' gives
        // O'Brien. The other quote inside is a plain character.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_s.size())
                    fail();
                if (m_s[m_pos] == c) {
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == c) {
                        value += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                value += m_s[m_pos++];
            }
            return {Tok::String, value};
        }
        // The text between the '#' signs is not checked here; the parser reads it as a date.
        if (c == QLatin1Char('#')) {
            const qsizetype end = m_s.indexOf(QLatin1Char('#'), m_pos + 1);
            if (end < 0)
                fail();
            Token t {Tok::Date, m_s.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
            return t;
        }
        if (c == QLatin1Char('(')) {
            ++m_pos;
            return {Tok::LParen, {}};
        }
        if (c == QLatin1Char(')')) {
            ++m_pos;
            return {Tok::RParen, {}};
        }
        // Yields "=", "<", ">", "<>", "<=" and ">=". "=<" becomes "=" followed by "<", which the
        // parser then refuses.
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            QString op(c);
            ++m_pos;
            if (m_pos < m_s.size()
                && ((c == QLatin1Char('<') && (m_s[m_pos] == QLatin1Char('>') || m_s[m_pos] == QLatin1Char('=')))
                    || (c == QLatin1Char('>') && m_s[m_pos] == QLatin1Char('='))))
                op += m_s[m_pos++];
            return {Tok::Op, op};
        }
        // The whole run must read as a double, so "-" alone or "1.2.3" is malformed. A sign takes
        // only the first place.
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')) {
            const qsizetype start = m_pos;
            ++m_pos;
            while (m_pos < m_s.size()
                   && (m_s[m_pos].isDigit() || m_s[m_pos] == QLatin1Char('.') || m_s[m_pos] == QLatin1Char('e')
                       || m_s[m_pos] == QLatin1Char('E')))
                ++m_pos;
            const QString number = m_s.mid(start, m_pos - start);
            bool ok = false;
            number.toDouble(&ok);
            if (!ok)
                fail();
            return {Tok::Number, number};
        }
        // Keywords (And, Or, Not, Like, Is, Null, True, False) come out as identifiers too. The
        // parser tells them from bare field names.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == QLatin1Char('_')))
                ++m_pos;
            return {Tok::Ident, m_s.mid(start, m_pos - start)};
        }
        // Any other character, for example ',' or '!', outside a string is malformed.
        fail();
    }

    [[noreturn]] void fail() const { throw EngineError::standard(Err::MalformedCriterion, m_whole); }

private:
    const QString &m_s;
    const QString &m_whole;
    qsizetype m_pos = 0;
};

// Unicode simple case folding, the one rule for letters in Like; ASCII without a table look-up.
inline char32_t folded(char32_t c)
{
    // ASCII is folded without a table look-up. Any other character gets simple case folding, one
    // code point to one.
    if (c < 128)
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// A text's characters as code points; a lone surrogate stays a character of its own.
class DecodedText {
public:
    // A surrogate pair becomes one code point, so '?' takes a whole character and not half of one.
    // Up to 256 characters are held without a heap allocation.
    explicit DecodedText(const QString &s)
    {
        m_chars.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                m_chars.append(QChar::surrogateToUcs4(c, s[i + 1]));
                ++i;
            } else {
                m_chars.append(c.unicode());
            }
        }
    }
    qsizetype size() const { return m_chars.size(); }
    char32_t operator[](qsizetype i) const { return m_chars[i]; }

private:
    QVarLengthArray<char32_t, 256> m_chars;
};

// Turns a Like pattern into elements. Pattern characters are folded here once, so a match has to
// fold only the text.
std::vector<LikePattern::Element> compileLike(const QString &pattern)
{
    using E = LikePattern::Element;
    std::vector<E> elements;
    const auto element = [](E::Kind kind) {
        E e;
        e.kind = kind;
        return e;
    };
    const auto character = [](char32_t c) {
        E e;
        e.ch = folded(c);
        return e;
    };
    const DecodedText chars(pattern);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'*') {
            if (elements.empty() || elements.back().kind != E::Star) // "**" is "*"
                elements.push_back(element(E::Star));
        } else if (c == U'?') {
            elements.push_back(element(E::Any));
        } else if (c == U'#') {
            elements.push_back(element(E::Digit));
        } else if (c == U'[') {
            qsizetype end = i + 1;
            while (end < chars.size() && chars[end] != U']')
                ++end;
            // With no ']' the '[' is a plain character, and the loop goes on with the next
            // character, so "[ab" is the three characters '[', 'a', 'b'.
            if (end == chars.size()) { // an unclosed bracket is a plain character
                elements.push_back(character(c));
                continue;
            }
            qsizetype j = i + 1;
            const bool negate = j < end && chars[j] == U'!';
            if (negate)
                ++j;
            // "[]" adds no element at all, so "a[]b" matches "ab".
            if (j == end) {
                // "[]" stands for nothing at all, "[!]" for the exclamation mark itself.
                if (negate)
                    elements.push_back(character(U'!'));
                i = end;
                continue;
            }
            E set = element(E::Set);
            set.negated = negate;
            // A hyphen between two characters makes a range; first or last it is itself.
            while (j < end) {
                const char32_t low = chars[j];
                char32_t high = low;
                // "[a-c]" is one range from a to c. In "[-a]" and "[a-]" the hyphen is first or
                // last, so it stands for itself next to 'a'.
                if (j + 2 < end && chars[j + 1] == U'-') {
                    high = chars[j + 2];
                    j += 3;
                } else {
                    ++j;
                }
                // Raw and folded bounds are both kept. A character is in the set when it lies in
                // the raw range or its folded form lies in the folded range, so "[A-C]" takes "b".
                set.ranges.push_back({low, high, folded(low), folded(high)});
            }
            elements.push_back(std::move(set));
            i = end;
        } else {
            elements.push_back(character(c));
        }
    }
    return elements;
}

// Decides whether one non-star element takes one character. Stars are left to the walk in
// matchElements, so here they take nothing.
bool accepts(const LikePattern::Element &e, char32_t c)
{
    using E = LikePattern::Element;
    switch (e.kind) {
    case E::Any: return true;
    // Only the ASCII digits 0 to 9 count for '#'.
    case E::Digit: return c >= U'0' && c <= U'9';
    case E::Char: return folded(c) == e.ch;
    case E::Set: {
        const char32_t f = folded(c);
        const bool in = std::any_of(e.ranges.begin(), e.ranges.end(), [&](const E::Range &r) {
            return (c >= r.low && c <= r.high) || (f >= r.foldedLow && f <= r.foldedHigh);
        });
        // A "[!...]" set flips the answer.
        return in != e.negated;
    }
    case E::Star: break;
    }
    return false;
}

// The bytes of a value known to be ASCII.
struct AsciiText {
    // A view over bytes with a length and no terminating NUL; used only once isPlainAscii has
    // passed, so each byte is one code point.
    const char *bytes;
    qsizetype length;
    qsizetype size() const { return length; }
    char32_t operator[](qsizetype i) const { return char32_t(static_cast<unsigned char>(bytes[i])); }
};

// The C library's strncasecmp follows the locale (in a Turkish one "I" is not "i"); the rule
// here is the same everywhere.
bool equalsFoldedAscii(const char *value, const char *folded, int n)
{
    // Only `value` is folded: `folded` is the pattern's needle, already lower-case.
    for (int i = 0; i < n; ++i) {
        const char c = value[i];
        if (((c >= 'A' && c <= 'Z') ? char(c + 32) : c) != folded[i])
            return false;
    }
    return true;
}

// Plain ASCII without a NUL: a byte is then one character, and case is only A-Z against a-z.
bool isPlainAscii(const char *value, int length)
{
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(value[i]);
        // A NUL or any byte of 0x80 or above sends the value to the decoding path.
        if (b == 0 || b >= 0x80)
            return false;
    }
    return true;
}

// The text form of a value, as Like and text comparisons see it.
QString textOf(const QVariant &v)
{
    // The text Like sees: a date in the locale's short format, and a Bool as "True" or "False", so
    // Like 'T*' takes True.
    switch (v.typeId()) {
    case QMetaType::QDate: return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

} // namespace

LikePattern::LikePattern(const QString &pattern) : m_elements(compileLike(pattern))
{
    using E = Element;
    // Without one leading and one trailing star, a pattern made only of ASCII characters is a
    // fixed needle, so a match is a compare or a search rather than a walk. A trailing star counts
    // only when there is an element besides the leading one, so a lone "*" becomes a Suffix with
    // an empty needle and takes every value. "*abc*" is Contains "abc", and an empty pattern is
    // Exact "", which takes only the empty text.
    const bool leading = !m_elements.empty() && m_elements.front().kind == E::Star;
    const bool trailing = m_elements.size() > (leading ? 1u : 0u) && m_elements.back().kind == E::Star;
    const auto begin = m_elements.begin() + (leading ? 1 : 0);
    const auto end = m_elements.end() - (trailing ? 1 : 0);
    const bool plain = std::all_of(begin, end, [](const E &e) { return e.kind == E::Char && e.ch < 128; });
    // With any wildcard, set or non-ASCII character left, no fast shape is chosen here.
    if (!plain)
        return;
    for (auto it = begin; it != end; ++it)
        m_asciiText.append(char(it->ch));
    m_shape = leading && trailing ? Shape::Contains : leading ? Shape::Suffix : trailing ? Shape::Prefix : Shape::Exact;
}

// The classic wildcard walk: on a mismatch, the last star takes one more character and the
// pattern resumes after it. Stepping back further is never needed, since whatever an earlier
// star could take, the later one can take as well.
template<typename Text> bool LikePattern::matchElements(const Text &text) const
{
    const qsizetype n = text.size();
    const qsizetype m = qsizetype(m_elements.size());
    qsizetype t = 0, p = 0, star = -1, starText = 0;
    // "a*b" on "axb": 'a' matches, the star is noted at text 1, 'x' fails against 'b', so the star
    // takes 'x' and 'b' matches at text 2.
    while (t < n) {
        if (p < m && m_elements[p].kind == Element::Star) {
            star = p++;
            starText = t;
        } else if (p < m && accepts(m_elements[p], text[t])) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern take the empty rest of the text.
    while (p < m && m_elements[p].kind == Element::Star)
        ++p;
    return p == m;
}

bool LikePattern::matches(const QString &value) const { return matchElements(DecodedText(value)); }

bool LikePattern::matchesUtf8(const char *value, int length) const
{
    // Text that is not plain ASCII is decoded and walked in full.
    if (!isPlainAscii(value, length))
        return matches(QString::fromUtf8(value, length));
    const int n = int(m_asciiText.size());
    const char *needle = m_asciiText.constData();
    switch (m_shape) {
    case Shape::Exact: return length == n && equalsFoldedAscii(value, needle, n);
    case Shape::Prefix: return length >= n && equalsFoldedAscii(value, needle, n);
    case Shape::Suffix: return length >= n && equalsFoldedAscii(value + length - n, needle, n);
    case Shape::Contains:
        // The needle is tried at every offset.
        for (int i = 0; i + n <= length; ++i)
            if (equalsFoldedAscii(value + i, needle, n))
                return true;
        return false;
    case Shape::General: break;
    }
    // A General shape is walked over the bytes without decoding them.
    return matchElements(AsciiText {value, length});
}

// Compiles the pattern on every call; used when the pattern comes from a row's value.
bool likeMatch(const QString &value, const QString &pattern) { return LikePattern(pattern).matches(value); }

// One struct serves every kind. Or and And use terms; Not uses left; Compare uses op, left and
// right; Like uses left, right, negated and like; IsNull uses left and negated; Field uses field;
// Literal uses literal, whose invalid QVariant is Null.
struct Criteria::Node {
    enum Kind { Or, And, Not, Compare, Like, IsNull, Field, Literal } kind;
    QString op;
    bool negated = false;
    int field = -1;
    QVariant literal;
    std::unique_ptr<Node> left, right;
    std::vector<std::unique_ptr<Node>> terms; // Or, And: the whole chain, in order
    std::unique_ptr<LikePattern> like; // for Like with a literal pattern

    using Value = std::optional<QVariant>; // nullopt = Null
};

namespace {

using NodePtr = std::unique_ptr<Criteria::Node>;

class Parser {
public:
    // m_tok always holds the next token not yet taken, so the first one is read at once.
    Parser(const QString &text, const Criteria::FieldLookup &lookup, QList<int> &fields)
        : m_lexer(text, text),
          m_lookup(lookup),
          m_fields(fields)
    {
        advance();
    }

    NodePtr parse()
    {
        NodePtr root = orExpr();
        // Anything left after a whole expression, as in "[a] = 1 [b]", is malformed.
        if (m_tok.kind != Tok::End)
            m_lexer.fail();
        return root;
    }

private:
    void advance() { m_tok = m_lexer.next(); }
    bool isWord(const char *word) const
    {
        // Keywords are matched whatever their case.
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    static NodePtr make(Criteria::Node::Kind kind)
    {
        auto n = std::make_unique<Criteria::Node>();
        n->kind = kind;
        return n;
    }

    // A chain "a Or b Or c ..." is one node with every term, however long.
    NodePtr chain(Criteria::Node::Kind kind, const char *word, NodePtr (Parser::*term)())
    {
        // A single term comes back as it is. "a Or b Or c" becomes one Or node with three terms,
        // so evaluation goes through them in a loop rather than one nesting level each.
        NodePtr first = (this->*term)();
        if (!isWord(word))
            return first;
        NodePtr n = make(kind);
        n->terms.push_back(std::move(first));
        while (isWord(word)) {
            advance();
            n->terms.push_back((this->*term)());
        }
        return n;
    }

    NodePtr orExpr() { return chain(Criteria::Node::Or, "or", &Parser::andExpr); }
    NodePtr andExpr() { return chain(Criteria::Node::And, "and", &Parser::notExpr); }

    NodePtr notExpr()
    {
        int nots = 0;
        // Each Not adds one nesting level until its node is built: "Not Not a" is Not(Not(a)) and
        // counts two.
        for (; isWord("not"); ++nots) {
            enter();
            advance();
        }
        NodePtr n = comparison();
        for (; nots > 0; --nots) {
            NodePtr outer = make(Criteria::Node::Not);
            outer->left = std::move(n);
            n = std::move(outer);
            leave();
        }
        return n;
    }

    // Parentheses and Not each nest one level deeper, in the parser's stack and in the
    // evaluator's; past the limit the criterion is refused rather than the stack overrun.
    void enter()
    {
        // Criteria::maxNesting bounds parentheses and Not together.
        if (++m_depth > Criteria::maxNesting)
            m_lexer.fail();
    }
    void leave() { --m_depth; }

    NodePtr comparison()
    {
        NodePtr left = operand();
        // Only one operator is taken: in "a = b = c" the second "=" is left over, and parse()
        // refuses it.
        if (m_tok.kind == Tok::Op) {
            NodePtr n = make(Criteria::Node::Compare);
            n->op = m_tok.text;
            advance();
            n->left = std::move(left);
            n->right = operand();
            return n;
        }
        bool negated = false;
        // After an operand, Not may only begin Not Like.
        if (isWord("not")) {
            advance();
            negated = true;
            if (!isWord("like"))
                m_lexer.fail();
        }
        if (isWord("like")) {
            advance();
            NodePtr n = make(Criteria::Node::Like);
            n->negated = negated;
            n->left = std::move(left);
            n->right = operand();
            // A literal pattern is compiled once here. A Null literal gets no pattern and is
            // evaluated as Null.
            if (n->right->kind == Criteria::Node::Literal && n->right->literal.isValid())
                n->like = std::make_unique<LikePattern>(textOf(n->right->literal));
            return n;
        }
        // Only "Is Null" and "Is Not Null" are understood.
        if (isWord("is")) {
            advance();
            NodePtr n = make(Criteria::Node::IsNull);
            if (isWord("not")) {
                n->negated = true;
                advance();
            }
            if (!isWord("null"))
                m_lexer.fail();
            advance();
            n->left = std::move(left);
            return n;
        }
        // A bare operand stands as a truth value of its own.
        return left;
    }

    NodePtr fieldNode(const QString &name)
    {
        // An unknown name (index below 0) makes the criterion malformed. Each known index is
        // recorded once, in the order it was first met.
        const int index = m_lookup(name);
        if (index < 0)
            m_lexer.fail();
        NodePtr n = make(Criteria::Node::Field);
        n->field = index;
        if (!m_fields.contains(index))
            m_fields.append(index);
        return n;
    }

    NodePtr operand()
    {
        NodePtr n;
        switch (m_tok.kind) {
        case Tok::LParen: {
            enter();
            advance();
            n = orExpr();
            if (m_tok.kind != Tok::RParen)
                m_lexer.fail();
            advance();
            leave();
            return n;
        }
        case Tok::Field: n = fieldNode(m_tok.text); break;
        case Tok::Number:
            n = make(Criteria::Node::Literal);
            // Every number is kept as a double.
            n->literal = m_tok.text.toDouble();
            break;
        case Tok::String:
            n = make(Criteria::Node::Literal);
            n->literal = m_tok.text;
            break;
        case Tok::Date: {
            const QDate d = FieldTypes::parseDate(m_tok.text);
            if (!d.isValid())
                m_lexer.fail();
            n = make(Criteria::Node::Literal);
            n->literal = d;
            break;
        }
        case Tok::Ident:
            if (isWord("true") || isWord("false")) {
                n = make(Criteria::Node::Literal);
                // A Null literal keeps its QVariant invalid, which evaluation reads as Null.
                n->literal = isWord("true");
            } else if (isWord("null")) {
                n = make(Criteria::Node::Literal);
            } else {
                n = fieldNode(m_tok.text);
            }
            break;
        default: m_lexer.fail();
        }
        // Every branch but the parentheses takes exactly its one token here.
        advance();
        return n;
    }

    Lexer m_lexer;
    Token m_tok;
    const Criteria::FieldLookup &m_lookup;
    QList<int> &m_fields;
    int m_depth = 0;
};

using Value = std::optional<QVariant>;
using Truth = std::optional<bool>;

bool isNumberLike(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

// True is -1 and False is 0, so [flag] = -1 holds for True while [flag] = 1 does not.
double numberOf(const QVariant &v) { return v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : v.toDouble(); }

// Compares two non-null values the way the engine's criteria do; <0, 0, >0.
int compareValues(const QVariant &a, const QVariant &b)
{
    // A date on either side wins: the other side is read as a date from its text, and a text that
    // is no date is a type mismatch.
    const bool aDate = a.typeId() == QMetaType::QDate, bDate = b.typeId() == QMetaType::QDate;
    if (aDate || bDate) {
        const QDate da = aDate ? a.toDate() : FieldTypes::parseDate(a.toString());
        const QDate db = bDate ? b.toDate() : FieldTypes::parseDate(b.toString());
        if (!da.isValid() || !db.isValid())
            throw EngineError::standard(Err::TypeMismatch);
        return da < db ? -1 : (da > db ? 1 : 0);
    }
    if (isNumberLike(a) || isNumberLike(b)) {
        bool okA = true, okB = true;
        // A number on either side turns the other side's trimmed text into a number: "12 " equals
        // 12, and "x" is a type mismatch. Otherwise text is compared without case, so "abc" equals
        // 'ABC'.
        const double na = isNumberLike(a) ? numberOf(a) : a.toString().trimmed().toDouble(&okA);
        const double nb = isNumberLike(b) ? numberOf(b) : b.toString().trimmed().toDouble(&okB);
        if (!okA || !okB)
            throw EngineError::standard(Err::TypeMismatch);
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

Value evalValue(const Criteria::Node &n, const std::function<QVariant(int)> &valueAt);

Truth evalTruth(const Criteria::Node &n, const std::function<QVariant(int)> &valueAt)
{
    using K = Criteria::Node;
    switch (n.kind) {
    case K::Or:
    case K::And: {
        // Three-valued: the first term that decides (True for Or, False for And) ends the chain;
        // otherwise any Null term makes the chain Null.
        const bool decisive = n.kind == K::Or;
        bool unknown = false;
        for (const auto &term : n.terms) {
            // Null Or True is True, Null Or False is Null, and Null And False is False.
            const Truth t = evalTruth(*term, valueAt);
            if (!t)
                unknown = true;
            else if (*t == decisive)
                return decisive;
        }
        if (unknown)
            return std::nullopt;
        return !decisive;
    }
    case K::Not: {
        const Truth t = evalTruth(*n.left, valueAt);
        // Not Null is Null.
        return t ? Truth(!*t) : std::nullopt;
    }
    case K::IsNull: {
        // Is Null is never Null itself.
        const bool isNull = !evalValue(*n.left, valueAt).has_value();
        return n.negated ? !isNull : isNull;
    }
    case K::Like: {
        const Value l = evalValue(*n.left, valueAt);
        if (!l)
            return std::nullopt;
        bool m;
        if (n.like) {
            m = n.like->matches(textOf(*l));
        } else {
            const Value r = evalValue(*n.right, valueAt);
            if (!r)
                return std::nullopt;
            m = likeMatch(textOf(*l), textOf(*r));
        }
        return n.negated ? !m : m;
    }
    case K::Compare: {
        const Value l = evalValue(*n.left, valueAt);
        const Value r = evalValue(*n.right, valueAt);
        // A Null on either side makes the comparison Null, so [x] = Null is never True; Is Null
        // tests it.
        if (!l || !r)
            return std::nullopt;
        const int c = compareValues(*l, *r);
        if (n.op == QLatin1String("="))
            return c == 0;
        if (n.op == QLatin1String("<>"))
            return c != 0;
        if (n.op == QLatin1String("<"))
            return c < 0;
        if (n.op == QLatin1String(">"))
            return c > 0;
        if (n.op == QLatin1String("<="))
            return c <= 0;
        // The lexer yields only six operators, so what is left here is ">=".
        return c >= 0;
    }
    default: {
        const Value v = evalValue(n, valueAt);
        if (!v)
            return std::nullopt;
        // A field or literal used as a condition is true when it is a non-zero number or a
        // non-empty text, so the text "0" counts as true.
        return isNumberLike(*v) ? numberOf(*v) != 0 : !v->toString().isEmpty();
    }
    }
}

Value evalValue(const Criteria::Node &n, const std::function<QVariant(int)> &valueAt)
{
    switch (n.kind) {
    case Criteria::Node::Field: {
        const QVariant v = valueAt(n.field);
        // The callback's invalid or null QVariant is Null.
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v;
    }
    case Criteria::Node::Literal:
        if (!n.literal.isValid())
            return std::nullopt;
        return n.literal;
    default: {
        const Truth t = evalTruth(n, valueAt);
        if (!t)
            return std::nullopt;
        // A condition used as a value is a Bool, so ([a] = 1) = True compares -1 with -1 and
        // holds.
        return QVariant(*t);
    }
    }
}

} // namespace

Criteria::Criteria(const QString &text, const FieldLookup &lookup, const FieldTypeOf &typeOf) : m_text(text)
{
    // Empty or blank text is refused before any parsing.
    if (text.trimmed().isEmpty())
        throw EngineError::standard(Err::MalformedCriterion, text);
    Parser parser(text, lookup, m_fields);
    m_root = parser.parse();
}

Criteria::~Criteria() = default;
Criteria::Criteria(Criteria &&) noexcept = default;
Criteria &Criteria::operator=(Criteria &&) noexcept = default;

std::optional<Criteria::SimpleLike> Criteria::simpleLike() const
{
    // Gives a value only when the whole criterion is a field Like (or Not Like) a literal pattern
    // that is not Null. It hands out the field index, the compiled pattern and the negation.
    if (m_root->kind != Node::Like || !m_root->like || m_root->left->kind != Node::Field)
        return std::nullopt;
    return SimpleLike {m_root->left->field, m_root->like.get(), m_root->negated};
}

bool Criteria::matches(const std::function<QVariant(int)> &valueAt) const
{
    // A Null outcome counts as no match.
    return evalTruth(*m_root, valueAt).value_or(false);
}

QString quotedText(const QString &text)
{
    QString quoted = text;
    // O'Brien becomes 'O''Brien', which the lexer reads back as O'Brien.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace mv
