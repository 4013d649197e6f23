/*
 * Turns bank contents into "place/field=value" facts and checks a bank left by a crash against a
 * driver's record of those facts. The place builders percent-encode their parts, and ReadFacts
 * splits a place back to find the rows to query. FactsText joins those facts into the text the
 * driver prints after each action. CheckFinishedActions reads that output and keeps, for each
 * field, the value from the last finished action. It compares each one with a fresh ReadFacts and
 * tolerates differences in the places of an action that never finished.
 */
#include "durability.h"

#include "bankcheck.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <map>

namespace {

const QString None = QStringLiteral("(none)");

// Percent-encoding turns blanks, slashes and '=' into escapes, so a key can split neither a line
// at ' ' nor a place at '/' nor a fact at '='.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// Decodes each segment on its own for printing, e.g. "answ/a%20b" gives "answ/a b".
QString readable(const QString& path)
{
    QStringList parts = path.split(u'/');
    for (QString& p : parts)
        p = decoded(p);
    return parts.join(u'/');
}

// The fields of the one row a statement selects; "(none)" for each when there is no row.
void addRow(std::vector<Fact>& facts, db::Connection& cn, const QString& place, const QString& sql,
            const db::Params& params, const QStringList& fields)
{
    db::Recordset q(cn);
    q.open(sql, params);
    for (const QString& f : fields)
        facts.emplace_back(place + u'/' + f, q.isEmpty() ? None : q.text(f));
}

// What the driver reported for one field: the value, the number of the finished action that
// reported it, and that action's description.
struct Reported {
    QString value;
    qint64 action = 0;
    QString what;
};

} // namespace

QString QuestionPlace(const QString& key)
{
    return QStringLiteral("answ/") + encoded(key);
}

QString PaperPlace(const QString& table)
{
    return QStringLiteral("paper/") + encoded(table);
}

QString PaperRowPlace(const QString& table, const QString& key)
{
    return PaperPlace(table) + u'/' + encoded(key);
}

QString DayPlace(const QDate& day)
{
    return QStringLiteral("rz/") + day.toString(Qt::ISODate);
}

std::vector<Fact> ReadFacts(db::Connection& cn, const QString& place)
{
    const QStringList parts = place.split(u'/');
    std::vector<Fact> facts;
    // A place is "answ/<key>", so there are exactly two parts, and the second is the encoded key.
    if (parts.size() == 2 && parts[0] == u"answ") {
        addRow(facts, cn, place, QStringLiteral("select E3, E2, E2_1, F1 from tab_answ where A1=:k"),
               {{QStringLiteral("k"), decoded(parts[1])}},
               {QStringLiteral("E3"), QStringLiteral("E2"), QStringLiteral("E2_1"), QStringLiteral("F1")});
    } else if ((parts.size() == 2 || parts.size() == 3) && parts[0] == u"paper") {
        const QString table = decoded(parts[1]);
        // The name must pass IsPaperTableName before it is pasted into the query text below, and
        // the table must exist; otherwise each row field is "(none)".
        const bool exists = IsPaperTableName(table) && cn.tableExists(table);
        const QStringList rowFields{QStringLiteral("E2_1"), QStringLiteral("E2"), QStringLiteral("F1")};
        if (parts.size() == 2) {
            // The "/table" fact is "1" or "0". CheckFinishedActions uses a "0" to drop the
            // expected rows of that paper.
            facts.emplace_back(place + QStringLiteral("/table"),
                               exists ? QStringLiteral("1") : QStringLiteral("0"));
            addRow(facts, cn, place, QStringLiteral("select A6, D2 from tab_cj where A1=:t"),
                   {{QStringLiteral("t"), table}}, {QStringLiteral("A6"), QStringLiteral("D2")});
        } else if (!exists) {
            for (const QString& f : rowFields)
                facts.emplace_back(place + u'/' + f, None);
        } else {
            addRow(facts, cn, place,
                   QStringLiteral("select E2_1, E2, F1 from ") + table + QStringLiteral(" where A1=:k"),
                   {{QStringLiteral("k"), decoded(parts[2])}}, rowFields);
        }
    } else if (parts.size() == 2 && parts[0] == u"rz") {
        // A day without a row and a row without a time both hold no study time: an answer
        // creates the row without the time.
        const QDate day = QDate::fromString(parts[1], Qt::ISODate);
        // Every row is scanned and its date compared, so the last row with the matching day sets
        // the time. No match leaves the time empty.
        db::Recordset rz(cn);
        rz.open(QStringLiteral("select A1, D1 from tab_rz"));
        QString time;
        for (rz.first(); !rz.eof(); rz.next())
            if (rz.date(QStringLiteral("A1")) == day) time = rz.text(QStringLiteral("D1"));
        facts.emplace_back(place + QStringLiteral("/D1"), time);
    }
    // A place with an unknown prefix or the wrong number of parts yields no facts.
    return facts;
}

QString FactsText(db::Connection& cn, const QStringList& places)
{
    QStringList out;
    for (const QString& place : places)
        for (const auto& [path, value] : ReadFacts(cn, place))
            out << path + u'=' + encoded(value);
    return out.join(u' ');
}

int CheckFinishedActions(db::Connection& cn, const QString& driverOutput)
{
    QFile file(driverOutput);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::printf("violation: the driver's output %s cannot be read\n", qPrintable(driverOutput));
        return 1;
    }
    static const QRegularExpression finishedLine(QStringLiteral("^(\\d+) (.*)$"));
    static const QRegularExpression cutLine(QStringLiteral("last completed sync after action (\\d+)"));
    std::map<QString, Reported> expected; // by "place/field"
    QStringList inFlight;                 // places of the action started and not finished
    qint64 finished = 0;
    qint64 durableThrough = -1; // after a power cut: actions finished before the last completed sync
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The line splits at the last " |": the head holds the action number and description, and
        // the tail holds the blank-separated tokens. Without a bar the tail is empty.
        const qsizetype bar = line.lastIndexOf(QStringLiteral(" |"));
        const QString head = bar < 0 ? line : line.left(bar);
        const QStringList tail = bar < 0 ? QStringList() : line.mid(bar + 2).split(u' ', Qt::SkipEmptyParts);
        // A "> " line names the places of the action just started; a later start replaces them.
        if (line.startsWith(QStringLiteral("> "))) {
            inFlight = tail;
            continue;
        }
        // A "! " line comes from the power cut. Only its "after action N" number is kept, and -1
        // means no such line was seen.
        if (line.startsWith(QStringLiteral("! "))) {
            const auto cut = cutLine.match(line);
            if (cut.hasMatch()) durableThrough = cut.captured(1).toLongLong();
            continue;
        }
        const auto m = finishedLine.match(head);
        // Any other line that is not "N what" is ignored.
        if (!m.hasMatch()) continue;
        finished = m.captured(1).toLongLong();
        // A finished action leaves nothing in flight, so only an action started after the last
        // finished one counts as cut short.
        inFlight.clear();
        for (const QString& token : tail) {
            const qsizetype eq = token.indexOf(u'=');
            if (eq < 0) continue;
            const QString path = token.left(eq);
            const QString value = decoded(token.mid(eq + 1));
            // A later action overwrites the earlier expectation for the same path.
            expected[path] = {value, finished, m.captured(2)};
            // A paper gone takes its rows with it.
            if (path.endsWith(QStringLiteral("/table")) && value == u"0") {
                // From "paper/t1/table" this gives "paper/t1/". Paths with three slashes, such as
                // "paper/t1/k/E2", are erased, while "paper/t1/A6" stays.
                const QString rows = path.chopped(5); // "paper/<table>/"
                for (auto it = expected.lower_bound(rows);
                     it != expected.end() && it->first.startsWith(rows);)
                    it = it->first.count(u'/') == 3 ? expected.erase(it) : std::next(it);
            }
        }
    }

    // A place is cut short if it equals an in-flight place or lies below one, e.g. "paper/t1/k"
    // under "paper/t1".
    auto cutShort = [&](const QString& place) {
        for (const QString& p : std::as_const(inFlight))
            if (place == p || place.startsWith(p + u'/')) return true;
        return false;
    };
    std::map<QString, std::map<QString, QString>> bank; // place -> path -> value, read once
    int lost = 0;
    for (const auto& [path, want] : expected) {
        // The place is the path without its last field, so each place is read from the bank only
        // once.
        const QString place = path.left(path.lastIndexOf(u'/'));
        auto found = bank.find(place);
        if (found == bank.end()) {
            found = bank.emplace(place, std::map<QString, QString>()).first;
            for (const auto& [p, v] : ReadFacts(cn, place))
                found->second[p] = v;
        }
        const auto have = found->second.find(path);
        // A field ReadFacts did not return counts as "(none)".
        const QString value = have == found->second.end() ? None : have->second;
        if (value == want.value) continue;
        // The action cut short may have landed: its places may hold anything it writes, and
        // its answer's count one more.
        if (cutShort(place) &&
            (!path.endsWith(QStringLiteral("/E3")) || value.toLongLong() == want.value.toLongLong() + 1))
            continue;
        // Here the value differs and no tolerance applied. For example, a reported E3 of 4 in a
        // cut-short place passes with 5 in the bank but is lost with 6.
        ++lost;
        QString when;
        // The note on the sync is added only when the output held a power-cut line.
        if (durableThrough >= 0)
            when = want.action <= durableThrough
                       ? QStringLiteral(" (it finished before the last completed sync)")
                       : QStringLiteral(" (it finished after the last completed sync)");
        std::printf("violation: lost: action %lld (%s) left %s = '%s', the bank holds '%s'%s\n",
                    static_cast<long long>(want.action), want.what.toUtf8().constData(),
                    readable(path).toUtf8().constData(), want.value.toUtf8().constData(),
                    value.toUtf8().constData(), when.toUtf8().constData());
    }
    // The field count is taken after paper rows were dropped, and the action count is the number
    // of the last finished line.
    std::printf("durability: %zu fields of %lld finished actions compared, %d lost\n", expected.size(),
                static_cast<long long>(finished), lost);
    std::fflush(stdout);
    return lost;
}
