#include "jetdialect.h"

#include "error.h"

#include <QDate>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

namespace db::jet {

namespace {

enum class Tok { Space, Ident, Bracket, String, DString, Number, Date, Punct, Comment };

struct Token {
    Tok kind;
    QString text;
    bool drop = false;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        qsizetype j = i + 1;
        Tok kind = Tok::Punct;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            kind = Tok::Space;
        } else if (c == u'\'' || c == u'"') {
            // Quote characters inside are doubled.
            for (;;) {
                while (j < n && s[j] != c)
                    ++j;
                if (j >= n)
                    throw Error(QStringLiteral("Syntax error in string in query expression '%1'.").arg(s));
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            kind = c == u'\'' ? Tok::String : Tok::DString;
        } else if (c == u'[') {
            while (j < n && s[j] != u']')
                ++j;
            if (j >= n) throw Error(QStringLiteral("Invalid bracketing of name in '%1'.").arg(s));
            ++j;
            kind = Tok::Bracket;
        } else if (c == u'#') {
            while (j < n && s[j] != u'#')
                ++j;
            if (j >= n) throw Error(QStringLiteral("Syntax error in date in query expression '%1'.").arg(s));
            ++j;
            kind = Tok::Date;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (j < n && s[j] != u'\n')
                ++j;
            kind = Tok::Comment;
        } else if (isIdentStart(c)) {
            while (j < n && isIdentPart(s[j]))
                ++j;
            kind = Tok::Ident;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'.'))
                ++j;
            kind = Tok::Number;
        }
        out.push_back({kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

bool is(const Token& t, const char* word)
{
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Index of the next token that is not white space or a comment, or size().
size_t nextSolid(const std::vector<Token>& t, size_t i)
{
    while (i < t.size() && (t[i].kind == Tok::Space || t[i].kind == Tok::Comment))
        ++i;
    return i;
}

QString unquote(const Token& t)
{
    if (t.kind == Tok::Bracket) return t.text.mid(1, t.text.size() - 2);
    if (t.kind == Tok::String || t.kind == Tok::DString) {
        const QChar q = t.text[0];
        QString inner = t.text.mid(1, t.text.size() - 2);
        return inner.replace(QString(2, q), QString(q));
    }
    return t.text;
}

QString sqlString(const QString& v)
{
    QString s = v;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// #2026-12-11#, #12/11/2026#, optionally with a time.
QString dateLiteral(const QString& body)
{
    const QString b = body.trimmed();
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(.*))?$)"));
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(.*))?$)"));
    QDate d;
    QString time;
    if (auto m = iso.match(b); m.hasMatch()) {
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        time = m.captured(4);
    } else if (auto u = us.match(b); u.hasMatch()) {
        d = QDate(u.captured(3).toInt(), u.captured(1).toInt(), u.captured(2).toInt());
        time = u.captured(4);
    }
    if (!d.isValid())
        throw Error(QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(body));
    QString text = d.toString(Qt::ISODate);
    if (!time.trimmed().isEmpty()) {
        QTime t = QTime::fromString(time.trimmed(), QStringLiteral("H:mm:ss"));
        if (!t.isValid()) t = QTime::fromString(time.trimmed(), QStringLiteral("H:mm"));
        if (!t.isValid())
            throw Error(QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(body));
        if (t != QTime(0, 0)) text += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
    }
    return sqlString(text);
}

struct TypeMap {
    QString sqlType;
    bool text = false;
    std::optional<int> maxLength;
    bool smallInt = false;
};

std::optional<TypeMap> mapType(const QString& word, std::optional<int> size)
{
    const QString w = word.toUpper();
    if (w == u"TEXT" || w == u"VARCHAR" || w == u"CHAR" || w == u"NVARCHAR" || w == u"CHARACTER" ||
        w == u"STRING")
        return TypeMap{QStringLiteral("TEXT COLLATE NOCASE"), true, size.value_or(255), false};
    if (w == u"MEMO" || w == u"LONGTEXT" || w == u"NOTE" || w == u"LONGCHAR")
        return TypeMap{QStringLiteral("TEXT COLLATE NOCASE"), true, std::nullopt, false};
    if (w == u"SMALLINT" || w == u"SHORT" || w == u"INTEGER2")
        return TypeMap{QStringLiteral("SMALLINT"), false, std::nullopt, true};
    if (w == u"INTEGER" || w == u"LONG" || w == u"INT" || w == u"INTEGER4")
        return TypeMap{QStringLiteral("INT"), false, std::nullopt, false};
    if (w == u"BYTE" || w == u"TINYINT" || w == u"BIT" || w == u"YESNO" || w == u"LOGICAL")
        return TypeMap{QStringLiteral("INT"), false, std::nullopt, false};
    if (w == u"COUNTER" || w == u"AUTOINCREMENT")
        return TypeMap{QStringLiteral("INTEGER"), false, std::nullopt, false};
    if (w == u"DATETIME" || w == u"DATE" || w == u"TIME" || w == u"TIMESTAMP")
        return TypeMap{QStringLiteral("DATETIME"), false, std::nullopt, false};
    if (w == u"IMAGE" || w == u"LONGBINARY" || w == u"OLEOBJECT" || w == u"GENERAL" || w == u"BINARY" ||
        w == u"VARBINARY")
        return TypeMap{QStringLiteral("BLOB"), false, std::nullopt, false};
    if (w == u"DOUBLE" || w == u"FLOAT" || w == u"FLOAT8" || w == u"NUMBER" || w == u"REAL" ||
        w == u"SINGLE" || w == u"FLOAT4" || w == u"CURRENCY" || w == u"MONEY" || w == u"DECIMAL" ||
        w == u"NUMERIC")
        return TypeMap{QStringLiteral("DOUBLE"), false, std::nullopt, false};
    return std::nullopt;
}

// Rewrites the column definitions of CREATE TABLE name ( ... ).
QString translateCreate(const std::vector<Token>& t, size_t nameAt, CreatedTable& created)
{
    created.name = unquote(t[nameAt]);
    size_t open = nextSolid(t, nameAt + 1);
    if (open >= t.size() || t[open].text != u"(")
        throw Error(QStringLiteral("Syntax error in CREATE TABLE statement."));
    QString out;
    for (size_t i = 0; i <= open; ++i)
        out += t[i].text;

    // Split the list at top-level commas.
    std::vector<std::vector<size_t>> defs(1);
    int depth = 0;
    size_t close = t.size();
    for (size_t i = open + 1; i < t.size(); ++i) {
        const QString& x = t[i].text;
        if (t[i].kind == Tok::Punct && x == u"(")
            ++depth;
        else if (t[i].kind == Tok::Punct && x == u")") {
            if (depth == 0) {
                close = i;
                break;
            }
            --depth;
        } else if (t[i].kind == Tok::Punct && x == u"," && depth == 0) {
            defs.emplace_back();
            continue;
        }
        defs.back().push_back(i);
    }
    if (close == t.size()) throw Error(QStringLiteral("Syntax error in CREATE TABLE statement."));

    QStringList parts;
    for (const auto& def : defs) {
        std::vector<size_t> solid;
        for (size_t k : def)
            if (t[k].kind != Tok::Space && t[k].kind != Tok::Comment) solid.push_back(k);
        if (solid.empty()) throw Error(QStringLiteral("Syntax error in field definition."));
        const Token& first = t[solid[0]];
        const bool constraint = is(first, "constraint") || is(first, "primary") || is(first, "unique") ||
                                is(first, "check") || is(first, "foreign");
        QString piece;
        if (constraint || solid.size() < 2) {
            for (size_t k : def)
                piece += t[k].kind == Tok::DString ? quoteIdent(unquote(t[k])) : t[k].text;
            parts << piece.trimmed();
            continue;
        }
        const QString column = unquote(first);
        const Token& typeTok = t[solid[1]];
        size_t after = 2;
        std::optional<int> size;
        if (solid.size() >= 5 && t[solid[2]].text == u"(" && t[solid[3]].kind == Tok::Number &&
            t[solid[4]].text == u")") {
            size = t[solid[3]].text.toInt();
            after = 5;
        }
        auto map = mapType(typeTok.text, size);
        if (!map)
            throw Error(
                QStringLiteral("Syntax error in field definition: unknown type '%1'.").arg(typeTok.text));
        piece = quoteIdent(column) + u' ' + map->sqlType;
        if (map->maxLength)
            piece += QStringLiteral(" CHECK (length(%1) <= %2)").arg(quoteIdent(column)).arg(*map->maxLength);
        if (map->smallInt)
            piece += QStringLiteral(" CHECK (%1 BETWEEN -32768 AND 32767)").arg(quoteIdent(column));
        if (map->sqlType == u"INTEGER" && (is(typeTok, "counter") || is(typeTok, "autoincrement")))
            piece += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        for (size_t k = after; k < solid.size(); ++k)
            piece += u' ' +
                     (t[solid[k]].kind == Tok::DString ? sqlString(unquote(t[solid[k]])) : t[solid[k]].text);
        if (map->text) created.textColumns << column;
        parts << piece;
    }
    out += parts.join(QStringLiteral(", "));
    for (size_t i = close; i < t.size(); ++i)
        out += t[i].text;
    return out;
}

const char* jetFunction(const Token& t)
{
    if (is(t, "left")) return "jet_left";
    if (is(t, "right")) return "jet_right";
    if (is(t, "mid")) return "jet_mid";
    if (is(t, "len")) return "jet_len";
    if (is(t, "cint")) return "jet_cint";
    if (is(t, "ucase")) return "upper";
    if (is(t, "lcase")) return "lower";
    return nullptr;
}

bool isText(const Token& t)
{
    return t.kind == Tok::String || t.kind == Tok::DString;
}

bool isPunct(const Token& t, char16_t c)
{
    return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == c;
}

bool isName(const Token& t)
{
    return t.kind == Tok::Ident || t.kind == Tok::Bracket;
}

bool isOneOf(const Token& t, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (is(t, w)) return true;
    return false;
}

// The tokens that count: no white space, comments or dropped tokens.
std::vector<size_t> solidTokens(const std::vector<Token>& t)
{
    std::vector<size_t> s;
    for (size_t i = 0; i < t.size(); ++i)
        if (!t[i].drop && t[i].kind != Tok::Space && t[i].kind != Tok::Comment) s.push_back(i);
    return s;
}

// Whether an expression starting at solid token k is a whole operand of AND, OR or NOT: the token
// before it cannot take part of it (as "x = ", "between ... and " or "is not " would).
bool startsTerm(const std::vector<Token>& t, const std::vector<size_t>& s, size_t k)
{
    if (k == 0) return true;
    const Token& before = t[s[k - 1]];
    if (isPunct(before, u'(') || isPunct(before, u',') ||
        isOneOf(before, {"where", "having", "on", "or", "when", "then", "else"}))
        return true;
    if (is(before, "not")) return startsTerm(t, s, k - 1);
    if (!is(before, "and")) return false;
    // The "and" of "x between a and b" belongs to the between.
    int depth = 0;
    for (size_t i = k - 1; i-- > 0;) {
        const Token& x = t[s[i]];
        if (isPunct(x, u')')) {
            ++depth;
        } else if (isPunct(x, u'(')) {
            if (depth == 0) return true;
            --depth;
        } else if (depth == 0) {
            if (is(x, "between")) return false;
            if (isOneOf(x, {"and", "or", "where", "having", "on", "when", "then", "else", "select"}))
                return true;
        }
    }
    return true;
}

// Whether an expression ending at solid token k is a whole operand: nothing after it binds tighter.
bool endsTerm(const std::vector<Token>& t, const std::vector<size_t>& s, size_t k)
{
    if (k + 1 >= s.size()) return true;
    const Token& after = t[s[k + 1]];
    return isPunct(after, u')') || isPunct(after, u',') || isPunct(after, u';') ||
           isOneOf(after, {"and", "or", "order", "group", "having", "limit", "union", "except", "intersect",
                           "then", "else", "end"});
}

// Solid tokens of a column reference at k (name, or qualifier.name); 0 when there is none.
size_t columnAt(const std::vector<Token>& t, const std::vector<size_t>& s, size_t k)
{
    if (k >= s.size() || !isName(t[s[k]])) return 0;
    if (k + 2 < s.size() && isPunct(t[s[k + 1]], u'.') && isName(t[s[k + 2]])) return 3;
    return 1;
}

// The Left call "jet_left ( column , digits )" starting at solid token k: its length in solid
// tokens (0 when it is something else) and the column reference's text.
size_t leftCallAt(const std::vector<Token>& t, const std::vector<size_t>& s, size_t k, QString* column)
{
    if (k + 1 >= s.size() || t[s[k]].kind != Tok::Ident || t[s[k]].text != u"jet_left" ||
        !isPunct(t[s[k + 1]], u'('))
        return 0;
    const size_t c = columnAt(t, s, k + 2);
    const size_t comma = k + 2 + c;
    if (c == 0 || comma + 2 >= s.size() || !isPunct(t[s[comma]], u',') ||
        t[s[comma + 1]].kind != Tok::Number || !isPunct(t[s[comma + 2]], u')'))
        return 0;
    for (QChar d : t[s[comma + 1]].text)
        if (!d.isDigit() || d.unicode() > 0x7f) return 0;
    column->clear();
    for (size_t i = s[k + 2]; i <= s[comma - 1]; ++i)
        *column += t[i].text;
    return comma + 3 - k;
}

// Left(col, n) = 'text' (in either order) becomes
//   ((<it> AND col LIKE 'text%') OR (<it> AND col >= x'text' AND col < x'texu'))
// which an index on col serves: LIKE on a text-affinity column gives SQLite a prefix range, and
// the second branch is the range of BLOB values that begin with the text's bytes (BLOBs sort
// after all text, whatever the collation, and LIKE may not match them). The result is the
// original's for every row, NULL included: Left's result is a prefix of the value as text, so
// where the comparison holds, the value is text, number or BLOB beginning with those bytes and
// one branch's added condition holds as well; elsewhere the comparison alone decides, with its
// exact, case-sensitive meaning. The BLOB bounds are marked unlikely so that the planner does
// not count them as wide ranges (several Left tests joined by OR would then read the table).
// A count of plain digits is required so that a row the narrowing skips cannot hide an error
// from Left.
void narrowLeftComparisons(std::vector<Token>& t)
{
    const std::vector<size_t> s = solidTokens(t);
    for (size_t k = 0; k < s.size(); ++k) {
        QString column;
        size_t first = k, last = 0, literal = 0;
        if (const size_t call = leftCallAt(t, s, k, &column);
            call && k + call + 1 < s.size() && isPunct(t[s[k + call]], u'=') && isText(t[s[k + call + 1]])) {
            last = k + call + 1;
            literal = last;
        } else if (isText(t[s[k]]) && k + 2 < s.size() && isPunct(t[s[k + 1]], u'=')) {
            const size_t call2 = leftCallAt(t, s, k + 2, &column);
            if (!call2) continue;
            last = k + 2 + call2 - 1;
            literal = k;
        } else {
            continue;
        }
        const QString text = unquote(t[s[literal]]);
        if (text.isEmpty() || !startsTerm(t, s, first) || !endsTerm(t, s, last)) continue;

        QString pattern;
        bool escaped = false;
        for (QChar c : text) {
            if (c == u'%' || c == u'_' || c == u'\\') {
                pattern += u'\\';
                escaped = true;
            }
            pattern += c;
        }
        pattern += u'%';
        QString test;
        for (size_t i = s[first]; i <= s[last]; ++i)
            test += t[i].text;
        const QString like = column + QStringLiteral(" LIKE ") + sqlString(pattern) +
                             (escaped ? QStringLiteral(" ESCAPE '\\'") : QString());
        // The last byte of UTF-8 text is below 0xC0, so it can be raised by one.
        QByteArray bytes = text.toUtf8();
        const QString low = QString::fromLatin1(bytes.toHex());
        bytes.back() = char(quint8(bytes.back()) + 1);
        const QString blobs =
            QStringLiteral("likelihood(%1 >= x'%2', 0.0001) AND likelihood(%1 < x'%3', 0.0001)")
                .arg(column, low, QString::fromLatin1(bytes.toHex()));
        t[s[first]].text = QStringLiteral("((%1 AND %2) OR (%1 AND %3))").arg(test, like, blobs);
        for (size_t i = s[first] + 1; i <= s[last]; ++i)
            t[i].drop = true;
        k = last;
    }
}

// "update T set col = ''" without a condition touches only the rows that hold something else:
// rows already holding '' would be written unchanged. COLLATE BINARY makes '' the only value
// skipped, whatever the column's collation; NULL IS NOT '' holds, so NULLs still become ''.
// A partial index with the same WHERE (see the bank's schema) lets SQLite visit just those rows.
void skipRowsAlreadyEmpty(std::vector<Token>& t)
{
    const std::vector<size_t> s = solidTokens(t);
    const size_t n = s.size() >= 7 && isPunct(t[s.back()], u';') ? s.size() - 1 : s.size();
    if (n != 6 || !is(t[s[0]], "update") || !isName(t[s[1]]) || !is(t[s[2]], "set") || !isName(t[s[3]]) ||
        !isPunct(t[s[4]], u'=') || !isText(t[s[5]]) || !unquote(t[s[5]]).isEmpty())
        return;
    t[s[5]].text = QStringLiteral("'' WHERE %1 IS NOT '' COLLATE BINARY").arg(t[s[3]].text);
}

} // namespace

QString quoteIdent(const QString& name)
{
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

Translation translate(const QString& sql, const AttachFn& attach)
{
    std::vector<Token> t = tokenize(sql);
    Translation tr;

    const size_t s0 = nextSolid(t, 0);
    const size_t s1 = nextSolid(t, s0 + 1);
    if (s1 < t.size() && is(t[s0], "create") && is(t[s1], "table")) {
        const size_t nameAt = nextSolid(t, s1 + 1);
        if (nameAt >= t.size()) throw Error(QStringLiteral("Syntax error in CREATE TABLE statement."));
        tr.sql = translateCreate(t, nameAt, tr.created);
        return tr;
    }

    for (size_t i = 0; i < t.size(); ++i) {
        Token& tok = t[i];
        switch (tok.kind) {
        case Tok::DString:
            tok.text = sqlString(unquote(tok));
            break;
        case Tok::Date:
            tok.text = dateLiteral(tok.text.mid(1, tok.text.size() - 2));
            break;
        case Tok::Ident: {
            const size_t nx = nextSolid(t, i + 1);
            if (nx < t.size() && t[nx].kind == Tok::Punct && t[nx].text == u"(") {
                if (const char* fn = jetFunction(tok)) tok.text = QLatin1String(fn);
            }
            // delete * from
            if (is(tok, "delete") && nx < t.size() && t[nx].text == u"*") {
                const size_t f = nextSolid(t, nx + 1);
                if (f < t.size() && is(t[f], "from")) t[nx].drop = true;
            }
            // <table> in '<file>'
            if (nx < t.size() && is(t[nx], "in")) {
                const size_t p = nextSolid(t, nx + 1);
                if (p < t.size() && t[p].kind == Tok::String) {
                    const QString alias = attach(unquote(t[p]));
                    tok.text = alias + u'.' + quoteIdent(tok.text);
                    for (size_t k = i + 1; k <= p; ++k)
                        t[k].drop = true;
                    tr.usesOtherFile = true;
                }
            }
            break;
        }
        case Tok::Bracket: {
            const size_t nx = nextSolid(t, i + 1);
            if (nx < t.size() && is(t[nx], "in")) {
                const size_t p = nextSolid(t, nx + 1);
                if (p < t.size() && t[p].kind == Tok::String) {
                    tok.text = attach(unquote(t[p])) + u'.' + tok.text;
                    for (size_t k = i + 1; k <= p; ++k)
                        t[k].drop = true;
                    tr.usesOtherFile = true;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    narrowLeftComparisons(t);
    skipRowsAlreadyEmpty(t);
    for (const Token& tok : t)
        if (!tok.drop) tr.sql += tok.text;
    return tr;
}

int cint(double value)
{
    if (std::isnan(value)) throw Error(QStringLiteral("Overflow"));
    const double r = std::nearbyint(value); // the default rounding mode rounds half to even
    if (r < -32768.0 || r > 32767.0) throw Error(QStringLiteral("Overflow"));
    return static_cast<int>(r);
}

namespace {

// Text of an argument as UTF-8 (numbers converted as SQLite prints them).
struct Utf8Arg {
    const unsigned char* p = nullptr;
    int bytes = 0;
    explicit Utf8Arg(sqlite3_value* v)
    {
        p = sqlite3_value_text(v);
        bytes = sqlite3_value_bytes(v);
    }
};

// Byte offset of the n-th code point (or end).
int utf8Advance(const unsigned char* p, int bytes, int from, qint64 count)
{
    int i = from;
    while (count > 0 && i < bytes) {
        ++i;
        while (i < bytes && (p[i] & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return i;
}

qint64 utf8Length(const unsigned char* p, int bytes)
{
    qint64 n = 0;
    for (int i = 0; i < bytes; ++i)
        if ((p[i] & 0xC0) != 0x80) ++n;
    return n;
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// A count or position from a number, clamped so that a huge value converts safely (any count
// beyond the text's length means all of it).
qint64 clampedCount(double d)
{
    constexpr double Most = 1e15;
    return d >= Most ? qint64(Most) : static_cast<qint64>(d);
}

bool lengthArg(sqlite3_context* ctx, sqlite3_value* v, qint64* out)
{
    const double d = sqlite3_value_double(v);
    if (!(d >= 0)) { // negative, or not a number
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return false;
    }
    *out = clampedCount(d);
    return true;
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 n;
    if (!lengthArg(ctx, argv[1], &n)) return;
    Utf8Arg s(argv[0]);
    const int end = utf8Advance(s.p, s.bytes, 0, n);
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(s.p), end, SQLITE_TRANSIENT);
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 n;
    if (!lengthArg(ctx, argv[1], &n)) return;
    Utf8Arg s(argv[0]);
    const qint64 len = utf8Length(s.p, s.bytes);
    const int start = n >= len ? 0 : utf8Advance(s.p, s.bytes, 0, len - n);
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(s.p) + start, s.bytes - start, SQLITE_TRANSIENT);
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const double startD = sqlite3_value_double(argv[1]);
    if (!(startD >= 1)) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    qint64 count = -1;
    if (argc > 2 && !lengthArg(ctx, argv[2], &count)) return;
    Utf8Arg s(argv[0]);
    const int from = utf8Advance(s.p, s.bytes, 0, clampedCount(startD) - 1);
    const int to = count < 0 ? s.bytes : utf8Advance(s.p, s.bytes, from, count);
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(s.p) + from, to - from, SQLITE_TRANSIENT);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
        return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    Utf8Arg s(argv[0]);
    sqlite3_result_int64(ctx, utf8Length(s.p, s.bytes));
}

void fnCint(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        d = sqlite3_value_double(argv[0]);
        break;
    default: {
        bool ok = false;
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                               sqlite3_value_bytes(argv[0]))
                                 .trimmed();
        d = text.toDouble(&ok);
        if (!ok) {
            sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
            return;
        }
    }
    }
    try {
        sqlite3_result_int(ctx, cint(d));
    } catch (const Error& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

void registerFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "jet_left", 2, flags, nullptr, fnLeft, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_right", 2, flags, nullptr, fnRight, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_mid", 2, flags, nullptr, fnMid, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_mid", 3, flags, nullptr, fnMid, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_len", 1, flags, nullptr, fnLen, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_cint", 1, flags, nullptr, fnCint, nullptr, nullptr, nullptr);
}

} // namespace db::jet
