/*
 * Writes a paper into a word-processor document through DocWriter and proposes a default file path
 * for it. WritePaperDocument walks a clone of the paper's rows twice. The first pass types the
 * questions and opens a numbered section at the first row of each type code. After a page break,
 * the second pass types the answers, explanations and linked articles. Question texts, shared
 * stems, law names and articles are fetched one query at a time from the bank, and firstBytes
 * returns empty bytes when a query finds no row.
 */
#include "exportpaper.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/docwriter/docwriter.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <memory>

namespace {

// Room above a section heading and above each question and answer, in points.
constexpr qreal SectionSpace = 12;
constexpr qreal QuestionSpace = 6;

struct TypeRow {
    // A type code missing from the type table gets this name and zero counts, so its heading reads
    // 0 questions and 0 points.
    QString name = QStringLiteral("未知题型");
    double count = 0;
    double points = 0;
};

QString figure(double v)
{
    // Prints up to twelve significant digits without trailing zeros: 2.0 becomes "2" and 1.5 stays
    // "1.5".
    return QString::number(v, 'g', 12);
}

QByteArray firstBytes(db::Recordset& q, const QString& sql, const char* field)
{
    q.open(sql);
    // Returns empty bytes when no row matches, and pasting them adds nothing.
    return q.isEmpty() ? QByteArray() : q.bytes(QString::fromLatin1(field));
}

} // namespace

QString SectionNumeral(int section)
{
    static const char* const numerals[] = {"一、", "二、", "三、", "四、", "五、"};
    // Sections 1 to 5 map to the table; 0, negative numbers and 6 onwards give "--".
    return section >= 1 && section <= 5 ? QString::fromUtf8(numerals[section - 1]) : QStringLiteral("--");
}

QString DefaultExportPath(const QString& paperName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder or that folder
    // does not exist.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString name = paperName.trimmed();
    // Characters that are not allowed in file names, and control characters, become underscores,
    // so "a/b:c" becomes "a_b_c.odt".
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20) c = u'_';
    // A name that is blank after trimming gets a default.
    if (name.isEmpty()) name = QStringLiteral("试卷");
    return QDir(folder).filePath(name + QStringLiteral(".odt"));
}

void WritePaperDocument(docwriter::DocWriter& doc, db::Connection& bank, const db::Recordset& paper,
                        const QString& paperName, int kind)
{
    // Iterating over a clone keeps the caller's current row where it was.
    const std::unique_ptr<db::Recordset> rows = paper.clone();
    QHash<int, TypeRow> types;
    {
        db::Recordset t(bank);
        // The type table is chosen by kind, so kind 2 reads tab_tx2. Each row maps the type code
        // A1 to its name B1, its question count B2 and its points per question B3.
        t.open(QStringLiteral("select * from tab_tx") + QString::number(kind));
        for (t.first(); !t.eof(); t.next())
            types.insert(int(t.integer(QStringLiteral("A1"))),
                         {t.text(QStringLiteral("B1")), t.number(QStringLiteral("B2")),
                          t.number(QStringLiteral("B3"))});
    }
    db::Recordset lookup(bank);

    doc.setTitle(paperName);
    doc.typeText(paperName, docwriter::DocWriter::Style::Title);
    // Three empty paragraphs separate the title from the first section.
    for (int i = 0; i < 3; ++i)
        doc.typeParagraph();

    // The questions, a section heading where a type first occurs.
    QSet<int> seen;
    int sections = 0, number = 0;
    for (rows->first(); !rows->eof(); rows->next()) {
        ++number;
        const int type = int(rows->integer(QStringLiteral("a13")));
        // Sections are numbered in order of first appearance, so rows of one type that are not
        // adjacent still fall under the first heading for that type.
        if (!seen.contains(type)) {
            seen.insert(type);
            const TypeRow t = types.value(type);
            doc.spaceBefore(SectionSpace);
            // The totals come from the type table, not from counting rows: 20 questions at 1.5
            // points each give "总计30分".
            doc.typeText(SectionNumeral(++sections) + t.name + QStringLiteral("[共") + figure(t.count) +
                             QStringLiteral("题，") + QStringLiteral("每题") + figure(t.points) +
                             QStringLiteral("分，") + QStringLiteral("总计") + figure(t.count * t.points) +
                             QStringLiteral("分]"),
                         docwriter::DocWriter::Style::Heading);
            doc.typeParagraph();
        }
        doc.spaceBefore(QuestionSpace);
        const QString key = rows->text(QStringLiteral("a1"));
        // A sub-question of a shared stem ("<stem>-<n>") is preceded by its stem; no other
        // question is, whatever the length of its key (the learner's own keys are longer).
        if (key.contains(u'-')) {
            // The stem key is the first 16 characters of the sub-question key.
            doc.paste(firstBytes(
                lookup, QStringLiteral("select a15 from tab_title where a1=") + db::quoted(key.left(16)),
                "a15"));
            doc.typeParagraph();
        }
        doc.typeText(QString::number(number) + QStringLiteral("、"));
        doc.paste(firstBytes(lookup, QStringLiteral("select a15 from tab_exer where a1=") + db::quoted(key),
                             "a15"));
        doc.typeParagraph();
    }

    // The answers start on a new page, under their own heading followed by three empty paragraphs.
    doc.insertBreak();
    doc.typeText(QStringLiteral("答案："), docwriter::DocWriter::Style::Heading);
    for (int i = 0; i < 3; ++i)
        doc.typeParagraph();

    // The answers, explanations and articles.
    db::Recordset law(bank);
    // Numbering restarts here, so each answer number matches its question above.
    number = 0;
    for (rows->first(); !rows->eof(); rows->next()) {
        ++number;
        doc.spaceBefore(QuestionSpace);
        doc.typeText(QStringLiteral("第") + QString::number(number) + QStringLiteral("题"));
        doc.typeParagraph();
        const int type = int(rows->integer(QStringLiteral("a13")));
        const QString answer = rows->text(QStringLiteral("a2"));
        // Type 31 stores A or B and shows them as 正确 or 错误, and any other letter is shown as
        // stored. Types 61 to 66 show the stored answer, and all other types get no answer line.
        if (type == 31) {
            doc.typeText(QStringLiteral("试题答案：") + (answer == u"A"   ? QStringLiteral("正确")
                                                         : answer == u"B" ? QStringLiteral("错误")
                                                                          : answer));
            doc.typeParagraph();
        } else if (type >= 61 && type <= 66) {
            doc.typeText(QStringLiteral("试题答案：") + answer);
            doc.typeParagraph();
        }
        if (!rows->isNull(QStringLiteral("jx"))) {
            doc.typeText(QStringLiteral("试题解析："));
            doc.typeParagraph();
            doc.paste(rows->bytes(QStringLiteral("jx")));
            doc.typeParagraph();
        }
        // The articles of every link column that holds one (a question whose first column is
        // empty still shows the articles of the others).
        QStringList codes;
        // Reads columns k3 to k12 and skips those that are blank or hold only whitespace.
        for (int k = 3; k <= 12; ++k) {
            const QString code = rows->text(QStringLiteral("k%1").arg(k));
            if (!code.trimmed().isEmpty()) codes << code;
        }
        if (codes.isEmpty()) continue;
        doc.typeText(QStringLiteral("考点："));
        doc.typeParagraph();
        for (const QString& code : codes) {
            lookup.open(QStringLiteral("select * from tab_rule where ftid=") + db::quoted(code));
            if (lookup.isEmpty()) continue; // a link to an article the bank does not hold
            // The first six characters of the article code select the law's name. When no law
            // matches, only the article number sn is written.
            law.open(QStringLiteral("select n from tab_fgmc where id=") + db::quoted(code.left(6)));
            const QString sn = lookup.text(QStringLiteral("sn"));
            doc.typeText((law.isEmpty() ? QString() : law.text(QStringLiteral("n")) + u' ') + sn +
                         QStringLiteral("；"));
            doc.typeParagraph();
            doc.paste(lookup.bytes(QStringLiteral("n")));
            doc.typeParagraph();
        }
    }
}
