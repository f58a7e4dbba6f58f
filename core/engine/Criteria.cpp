#include "core/engine/Criteria.h"

#include "core/engine/EngineError.h"

#include <QLocale>
#include <QRegularExpression>

#include <optional>
#include <string.h>
#include <strings.h>

namespace mv {

namespace {

enum class Tok { End, Field, Ident, Number, String, Date, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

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
        if (c == QLatin1Char('[')) {
            const qsizetype end = m_s.indexOf(QLatin1Char(']'), m_pos + 1);
            if (end < 0)
                fail();
            Token t {Tok::Field, m_s.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
            return t;
        }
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
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            QString op(c);
            ++m_pos;
            if (m_pos < m_s.size()
                && ((c == QLatin1Char('<') && (m_s[m_pos] == QLatin1Char('>') || m_s[m_pos] == QLatin1Char('=')))
                    || (c == QLatin1Char('>') && m_s[m_pos] == QLatin1Char('='))))
                op += m_s[m_pos++];
            return {Tok::Op, op};
        }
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
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == QLatin1Char('_')))
                ++m_pos;
            return {Tok::Ident, m_s.mid(start, m_pos - start)};
        }
        fail();
    }

    [[noreturn]] void fail() const { throw EngineError::standard(Err::MalformedCriterion, m_whole); }

private:
    const QString &m_s;
    const QString &m_whole;
    qsizetype m_pos = 0;
};

QString likeToRegex(const QString &pattern)
{
    QString rx = QStringLiteral("\\A(?:");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else if (c == QLatin1Char('#'))
            rx += QLatin1String("\\d");
        else if (c == QLatin1Char('[')) {
            const qsizetype end = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) {
                rx += QRegularExpression::escape(QString(c));
                continue;
            }
            QString set = pattern.mid(i + 1, end - i - 1);
            const bool negate = set.startsWith(QLatin1Char('!'));
            if (negate)
                set.remove(0, 1);
            if (set.isEmpty()) {
                // "[]" stands for nothing at all, "[!]" for the exclamation mark itself.
                if (negate)
                    rx += QRegularExpression::escape(QStringLiteral("!"));
                i = end;
                continue;
            }
            QString body;
            for (const QChar s : set)
                body += (s == QLatin1Char('-')) ? QString(s) : QRegularExpression::escape(QString(s));
            rx += QLatin1Char('[') + (negate ? QStringLiteral("^") : QString()) + body + QLatin1Char(']');
            i = end;
        } else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QLatin1String(")\\z");
    return rx;
}

// The text form of a value, as Like and text comparisons see it.
QString textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

} // namespace

LikePattern::LikePattern(const QString &pattern)
{
    static const QRegularExpression special(QStringLiteral("[?#\\[]"));
    QString core = pattern;
    const bool leading = core.startsWith(QLatin1Char('*'));
    if (leading)
        core.remove(0, 1);
    const bool trailing = core.endsWith(QLatin1Char('*'));
    if (trailing)
        core.chop(1);
    if (!core.contains(QLatin1Char('*')) && !core.contains(special)) {
        m_kind = leading && trailing ? Kind::Contains : leading ? Kind::Suffix : trailing ? Kind::Prefix : Kind::Exact;
        m_text = core;
        m_utf8 = core.toUtf8();
        m_ascii = std::all_of(core.begin(), core.end(), [](QChar c) { return c.unicode() < 128; });
        return;
    }
    m_regex =
        QRegularExpression(likeToRegex(pattern),
                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

bool LikePattern::matches(const QString &value) const
{
    switch (m_kind) {
    case Kind::Exact: return value.compare(m_text, Qt::CaseInsensitive) == 0;
    case Kind::Prefix: return value.startsWith(m_text, Qt::CaseInsensitive);
    case Kind::Suffix: return value.endsWith(m_text, Qt::CaseInsensitive);
    case Kind::Contains: return value.contains(m_text, Qt::CaseInsensitive);
    default: return m_regex.match(value).hasMatch();
    }
}

bool LikePattern::matchesUtf8(const char *value, int length) const
{
    const int n = int(m_utf8.size());
    const char *needle = m_utf8.constData();
    switch (m_kind) {
    case Kind::Exact: return length == n && ::strncasecmp(value, needle, size_t(n)) == 0;
    case Kind::Prefix: return length >= n && ::strncasecmp(value, needle, size_t(n)) == 0;
    case Kind::Suffix: return length >= n && ::strncasecmp(value + length - n, needle, size_t(n)) == 0;
    case Kind::Contains: return ::strcasestr(value, needle) != nullptr;
    default: return false;
    }
}

bool likeMatch(const QString &value, const QString &pattern) { return LikePattern(pattern).matches(value); }

struct Criteria::Node {
    enum Kind { Or, And, Not, Compare, Like, IsNull, Field, Literal } kind;
    QString op;
    bool negated = false;
    int field = -1;
    QVariant literal;
    std::unique_ptr<Node> left, right;
    std::unique_ptr<LikePattern> like; // for Like with a literal pattern

    using Value = std::optional<QVariant>; // nullopt = Null
};

namespace {

using NodePtr = std::unique_ptr<Criteria::Node>;

class Parser {
public:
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
        if (m_tok.kind != Tok::End)
            m_lexer.fail();
        return root;
    }

private:
    void advance() { m_tok = m_lexer.next(); }
    bool isWord(const char *word) const
    {
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    static NodePtr make(Criteria::Node::Kind kind)
    {
        auto n = std::make_unique<Criteria::Node>();
        n->kind = kind;
        return n;
    }

    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (isWord("or")) {
            advance();
            NodePtr n = make(Criteria::Node::Or);
            n->left = std::move(left);
            n->right = andExpr();
            left = std::move(n);
        }
        return left;
    }

    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (isWord("and")) {
            advance();
            NodePtr n = make(Criteria::Node::And);
            n->left = std::move(left);
            n->right = notExpr();
            left = std::move(n);
        }
        return left;
    }

    NodePtr notExpr()
    {
        if (isWord("not")) {
            advance();
            NodePtr n = make(Criteria::Node::Not);
            n->left = notExpr();
            return n;
        }
        return comparison();
    }

    NodePtr comparison()
    {
        NodePtr left = operand();
        if (m_tok.kind == Tok::Op) {
            NodePtr n = make(Criteria::Node::Compare);
            n->op = m_tok.text;
            advance();
            n->left = std::move(left);
            n->right = operand();
            return n;
        }
        bool negated = false;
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
            if (n->right->kind == Criteria::Node::Literal && n->right->literal.isValid())
                n->like = std::make_unique<LikePattern>(textOf(n->right->literal));
            return n;
        }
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
        return left;
    }

    NodePtr fieldNode(const QString &name)
    {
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
            advance();
            n = orExpr();
            if (m_tok.kind != Tok::RParen)
                m_lexer.fail();
            advance();
            return n;
        }
        case Tok::Field: n = fieldNode(m_tok.text); break;
        case Tok::Number:
            n = make(Criteria::Node::Literal);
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
                n->literal = isWord("true");
            } else if (isWord("null")) {
                n = make(Criteria::Node::Literal);
            } else {
                n = fieldNode(m_tok.text);
            }
            break;
        default: m_lexer.fail();
        }
        advance();
        return n;
    }

    Lexer m_lexer;
    Token m_tok;
    const Criteria::FieldLookup &m_lookup;
    QList<int> &m_fields;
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

double numberOf(const QVariant &v) { return v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : v.toDouble(); }

// Compares two non-null values the way the engine's criteria do; <0, 0, >0.
int compareValues(const QVariant &a, const QVariant &b)
{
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
    case K::Or: {
        const Truth l = evalTruth(*n.left, valueAt);
        if (l == true)
            return true;
        const Truth r = evalTruth(*n.right, valueAt);
        if (r == true)
            return true;
        if (!l || !r)
            return std::nullopt;
        return false;
    }
    case K::And: {
        const Truth l = evalTruth(*n.left, valueAt);
        if (l == false)
            return false;
        const Truth r = evalTruth(*n.right, valueAt);
        if (r == false)
            return false;
        if (!l || !r)
            return std::nullopt;
        return true;
    }
    case K::Not: {
        const Truth t = evalTruth(*n.left, valueAt);
        return t ? Truth(!*t) : std::nullopt;
    }
    case K::IsNull: {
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
        return c >= 0;
    }
    default: {
        const Value v = evalValue(n, valueAt);
        if (!v)
            return std::nullopt;
        return isNumberLike(*v) ? numberOf(*v) != 0 : !v->toString().isEmpty();
    }
    }
}

Value evalValue(const Criteria::Node &n, const std::function<QVariant(int)> &valueAt)
{
    switch (n.kind) {
    case Criteria::Node::Field: {
        const QVariant v = valueAt(n.field);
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
        return QVariant(*t);
    }
    }
}

} // namespace

Criteria::Criteria(const QString &text, const FieldLookup &lookup, const FieldTypeOf &typeOf) : m_text(text)
{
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
    if (m_root->kind != Node::Like || !m_root->like || m_root->left->kind != Node::Field)
        return std::nullopt;
    return SimpleLike {m_root->left->field, m_root->like.get(), m_root->negated};
}

bool Criteria::matches(const std::function<QVariant(int)> &valueAt) const
{
    return evalTruth(*m_root, valueAt).value_or(false);
}

QString quotedText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace mv
