// Exporting a marked paper as a document: content and order read back from the written file
// by an independent reader, the save dialog, opening, and failures.
#include "exam/exportpaper.h"
#include "exam/papergen.h"
#include "exam/ucheck.h"
#include "exam/uexam.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/shellopen.h"
#include "platform/docwriter/docwriter.h"
#include "platform/richtext/rtfwriter.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/uprogress.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"
#include "ui_ucheck.h"
#include "ui_uexam.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// Rich text as the bank stores it; "**" switches bold on and off, '\n' separates paragraphs.
QByteArray rtf(const QString& markup)
{
    // Builds the text in a QTextDocument and toggles bold at each "**" marker. For example,
    // "题干有**粗体**字" splits into three parts: plain "题干有", bold "粗体", plain "字". The bold state is
    // not reset per paragraph, so an odd number of markers carries bold into the next paragraph.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    bool on = false;
    const QStringList paragraphs = markup.split(u'\n');
    for (int p = 0; p < paragraphs.size(); ++p) {
        // The first paragraph uses the document's initial block. A trailing '\n' therefore yields
        // an empty last paragraph, not nothing.
        if (p > 0) c.insertBlock();
        const QStringList parts = paragraphs[p].split(QStringLiteral("**"));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) on = !on;
            c.insertText(parts[i], on ? bold : plain);
        }
    }
    // The bank's text columns receive these RTF bytes, not the markup.
    return richtext::writeRtf(doc);
}

// Runs an external tool and returns its standard output decoded as UTF-8. A timeout after 30
// seconds, a crash or a non-zero exit code yields an empty string, so callers see empty output
// rather than an error.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Standard error is never read; only the exit status and exit code decide failure.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The document's text as odt2txt reads it, one line per paragraph, blank lines kept.
QStringList odtLines(const QString& path)
{
    // A failed run gives an empty string, which splits into one empty line. The trimming below
    // then removes it, leaving an empty list.
    QStringList lines = run(QStringLiteral("odt2txt"),
                            {QStringLiteral("--encoding=UTF-8"), QStringLiteral("--width=-1"), path})
                            .split(u'\n');
    // Only leading and trailing blank lines are dropped; blank lines between paragraphs stay, so
    // paragraph positions still line up.
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // Indentation added by the reader is removed, so lines compare equal to the paragraph texts.
    for (QString& l : lines)
        l = l.trimmed();
    return lines;
}

} // namespace

// Each test gets a fresh empty bank, fresh scripted dialogs and a started program from init.
// Cleanup tears these down in reverse order.
class TestExport : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    // Tests answer file and message dialogs through this object and read back the messages shown.
    // fromTheScoreRecords releases it so that ModalScript drives the windows instead.
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Runs SQL with named parameters on the program's shared connection.
    void exec(const QString& s, const db::Params& p = {}) { DM1->ADOCn1.execute(s, p); }
    // Inserts one question row into tab_exam1, with its article links in K3 to K12. Links past the
    // tenth are ignored. A null or absent link is stored as SQL null, while a non-null blank such
    // as "  " is stored as given.
    void question(const QString& key, int type, const QString& answer, const QVariant& text,
                  const QVariant& explanation, const QStringList& links)
    {
        QVariantList k;
        // Builds exactly ten values, one per link column, so every placeholder below gets a
        // binding.
        for (int i = 0; i < 10; ++i)
            k << (i < links.size() && !links[i].isNull() ? QVariant(links[i]) : QVariant());
        // A2_1 and A10 are the same fixed values for every question in the fixture.
        exec(QStringLiteral(
                 "insert into tab_exam1 (A1, A2, A2_1, A10, A13, jx, K3, K4, K5, K6, K7, K8, K9, K10, "
                 "K11, K12) values (:a1, :a2, 4, '310101', :a13, :jx, :k3, :k4, :k5, :k6, :k7, :k8, "
                 ":k9, :k10, :k11, :k12)"),
             {{"a1", key},
              {"a2", answer},
              {"a13", type},
              {"jx", explanation},
              {"k3", k[0]},
              {"k4", k[1]},
              {"k5", k[2]},
              {"k6", k[3]},
              {"k7", k[4]},
              {"k8", k[5]},
              {"k9", k[6]},
              {"k10", k[7]},
              {"k11", k[8]},
              {"k12", k[9]}});
        // An invalid QVariant stores no text row at all. An empty QByteArray is still a valid
        // variant, so it stores an empty text, as the second question does.
        if (text.isValid())
            exec(QStringLiteral("insert into tab_exer (A1, A15) values (:a1, :t)"),
                 {{"a1", key}, {"t", text}});
    }
    // A marked kind-1 paper of seven questions over six types, with the bank rows it needs.
    void paperFixture()
    {
        // The paper table must exist before any question is inserted into it.
        exec(PaperTableDdl(QStringLiteral("tab_exam1")));
        // Five question types with count and points per question. Their totals are 60×1=60,
        // 20×2=40, 10×2=20, 5×0.5=2.5 and 2×10=20, as the expected headings show. Type 21 is left
        // out on purpose, so it becomes the "--未知题型" section at 0.
        for (const auto& [code, name, count, points] :
             std::vector<std::tuple<int, const char*, int, double>>{{61, "单项选择题", 60, 1},
                                                                    {65, "多项选择题", 20, 2},
                                                                    {66, "综合分析题", 10, 2},
                                                                    {31, "判断题", 5, 0.5},
                                                                    {71, "简答题", 2, 10}})
            exec(QStringLiteral("insert into tab_tx1 (A1, B1, B2, B3, [time]) values (:a, :b, :c, :d, 1)"),
                 {{"a", code}, {"b", QString::fromUtf8(name)}, {"c", count}, {"d", points}});
        // The export prefixes each linked article with the name of the '010101' entry, giving
        // "方针与机制 第三条；".
        exec(QStringLiteral("insert into tab_fgmc (id, bh, n, q, q1, q2, q4) values "
                            "('01', 1, '安全生产法', 1, 0, 0, 0), ('010101', 2, '方针与机制', 1, 0, 0, 0)"));
        // Article texts are stored as RTF. fromLatin1 maps each byte to one character, so the
        // bytes go into the text column unchanged.
        for (const auto& [ftid, sn, text] : std::vector<std::tuple<const char*, const char*, const char*>>{
                 {"010101003", "第三条", "第三条 安全第一"},
                 {"010101004", "第四条", "第四条 全员责任"},
                 {"010101006", "第六条", "第六条 依法保障"}})
            exec(QStringLiteral("insert into tab_rule (id, ftid, sn, n, q, q1, q2, q4) values "
                                "('010101', :f, :s, :n, 1, 0, 0, 0)"),
                 {{"f", QString::fromLatin1(ftid)},
                  {"s", QString::fromUtf8(sn)},
                  {"n", QString::fromLatin1(rtf(QString::fromUtf8(text)))}});
        // Links: article 3, then a blank column, then articles 4 and 6 (k5 blank between).
        question(QStringLiteral("310101610001"), 61, QStringLiteral("B"),
                 rtf(QStringLiteral("题干有**粗体**字")), rtf(QStringLiteral("解析一")),
                 {QStringLiteral("010101003"), QStringLiteral("010101004"), QStringLiteral("  "),
                  QStringLiteral("010101006")});
        // An empty text and no explanation: the paper shows only "2、", and the answers show only
        // its answer line.
        question(QStringLiteral("310101610002"), 61, QStringLiteral("C"), QByteArray(), QVariant(), {});
        // Two paragraphs of text. The second appears as its own paragraph without a number.
        question(QStringLiteral("310101650001"), 65, QStringLiteral("ABD"),
                 rtf(QStringLiteral("多选题\n第二段")), QVariant(), {});
        // The shared stem's key is the question key without its "-01" suffix. The stem prints just
        // before question 4.
        exec(QStringLiteral("insert into tab_title (A1, A15) values ('3101016600010000', :t)"),
             {{"t", rtf(QStringLiteral("案例背景"))}});
        // The only question under the stem.
        question(QStringLiteral("3101016600010000-01"), 66, QStringLiteral("AC"),
                 rtf(QStringLiteral("小题一")), QVariant(), {});
        // A learner's own question: a key of 16 characters, no shared stem before it.
        question(QStringLiteral("US26121109300001"), 31, QStringLiteral("A"), rtf(QStringLiteral("判断一")),
                 QVariant(), {});
        // The first link column is null and the second names article 4. Only one article is listed
        // in the answers.
        question(QStringLiteral("310101710001"), 71, QStringLiteral("1"), rtf(QStringLiteral("简答一")),
                 rtf(QStringLiteral("要点")), {QString(), QStringLiteral("010101004")});
        // The type of this question is absent from tab_tx1, so it falls in the unknown section at
        // count 0.
        question(QStringLiteral("310101210001"), 21, QStringLiteral("生产经营"),
                 rtf(QStringLiteral("填空一")), QVariant(), {});
    }

private slots:
    // Globals are reset before a new bank is made, so nothing from the previous test reaches the
    // program started on this bank.
    void init()
    {
        ResetGlobals();
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    // Removes any open handler a test installed, then stops the program before the dialogs and the
    // bank it uses are released.
    void cleanup()
    {
        desktop::setOpenHandler({});
        StopProgram();
        dialogs_.reset();
        bank_.reset();
    }

    // Content and order: sections with counts, points and totals ("--" for the sixth, the
    // unknown type at 0), a shared stem before its question and only there (not before a learner's
    // own question, whose key is longer than the bank's), an empty text giving the number
    // line alone, answers, explanations only where given, articles skipping the blank column.
    void contentInOrder()
    {
        // Skipped rather than failed, because the written file can only be checked with this
        // reader.
        if (QStandardPaths::findExecutable(QStringLiteral("odt2txt")).isEmpty())
            QSKIP("odt2txt is not installed (scripts/install-deps installs it)");
        paperFixture();
        // The paper is moved to record 3 to prove that writing the document leaves the caller's
        // position unchanged.
        db::Recordset paper(DM1->ADOCn1);
        paper.open(QStringLiteral("select * from tab_exam1"));
        paper.setRecNo(3);
        docwriter::DocWriter doc;
        // Writes into an in-memory document first. The written file is checked separately below.
        WritePaperDocument(doc, DM1->ADOCn1, paper, QStringLiteral("模拟试卷一"), 1);
        QCOMPARE(paper.recNo(), 3); // the window's own position stays
        const QString path = bank_->scratch(QStringLiteral("paper.odt"));
        doc.writeOdt(path);
        // Paragraph by paragraph, empty ones included.
        const QStringList expected = {"模拟试卷一",
                                      "",
                                      "",
                                      "一、单项选择题[共60题，每题1分，总计60分]",
                                      "1、题干有粗体字",
                                      "2、",
                                      "二、多项选择题[共20题，每题2分，总计40分]",
                                      "3、多选题",
                                      "第二段",
                                      "三、综合分析题[共10题，每题2分，总计20分]",
                                      "案例背景",
                                      "4、小题一",
                                      "四、判断题[共5题，每题0.5分，总计2.5分]",
                                      "5、判断一",
                                      "五、简答题[共2题，每题10分，总计20分]",
                                      "6、简答一",
                                      "--未知题型[共0题，每题0分，总计0分]",
                                      "7、填空一",
                                      "答案：",
                                      "",
                                      "",
                                      "第1题",
                                      "试题答案：B",
                                      "试题解析：",
                                      "解析一",
                                      "考点：",
                                      "方针与机制 第三条；",
                                      "第三条 安全第一",
                                      "方针与机制 第四条；",
                                      "第四条 全员责任",
                                      "方针与机制 第六条；",
                                      "第六条 依法保障",
                                      "第2题",
                                      "试题答案：C",
                                      "第3题",
                                      "试题答案：ABD",
                                      "第4题",
                                      "试题答案：AC",
                                      "第5题",
                                      "试题答案：正确",
                                      "第6题",
                                      "试题解析：",
                                      "要点",
                                      "考点：",
                                      "方针与机制 第四条；",
                                      "第四条 全员责任",
                                      "第7题",
                                      ""};
        // The in-memory paragraphs must match exactly, empty ones included.
        QStringList paragraphs;
        for (QTextBlock b = doc.document().begin(); b.isValid(); b = b.next())
            paragraphs << b.text();
        QCOMPARE(paragraphs, QStringList(expected));

        // The written file read by an independent reader: the same text in the same order.
        QStringList written = odtLines(path);
        // The reader's blank lines need not match empty paragraphs one for one. Only the non-empty
        // texts and their order are compared.
        written.removeAll(QString());
        QStringList wanted = expected;
        wanted.removeAll(QString());
        QCOMPARE(written, wanted);
        // Bold survives, and the answers start on a new page.
        const QString xml =
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
        // Returns the name of the first style whose first property element carries the given
        // attribute, or an empty string if there is none.
        const auto styleWith = [&xml](const QString& property) {
            const QRegularExpression re(
                QStringLiteral("<style:style style:name=\"(\\w+)\"[^>]*>\\s*<style:[a-z-]+ [^>]*") +
                QRegularExpression::escape(property));
            return re.match(xml).captured(1);
        };
        // There must be a paragraph style that starts a new page.
        const QString pageBreak = styleWith(QStringLiteral("fo:break-before=\"page\""));
        QVERIFY(!pageBreak.isEmpty());
        // The run holding exactly "粗体" must have a span style of its own.
        const QString boldSpan =
            QRegularExpression(QStringLiteral("<text:span text:style-name=\"(\\w+)\">粗体</text:span>"))
                .match(xml)
                .captured(1);
        QVERIFY(!boldSpan.isEmpty());
        // That span's style must set the font weight to bold, so the bold part of the stem
        // survives the round trip.
        QVERIFY(xml.contains(QRegularExpression(
            QStringLiteral(
                "<style:style style:name=\"%1\"[^>]*>\\s*<style:[a-z-]+ [^>]*fo:font-weight=\"bold\"")
                .arg(boldSpan))));
        // The "答案：" paragraph must use the page-break style, so the answers start on a new page.
        QVERIFY(xml.contains(QRegularExpression(
            QStringLiteral("<text:p text:style-name=\"%1\"><text:span[^>]*>答案：").arg(pageBreak))));
        // Exactly one page break in the whole body: the questions themselves never break pages.
        QCOMPARE(xml.count(QStringLiteral("fo:break-before=\"page\"")), 1);
    }

    // Texts stored as plain text, not RTF, are exported as the exam window shows them: as text
    // (UTF-8 or code page 936 bytes), a line break starting a new paragraph.
    void plainTextIsExported_data()
    {
        // Each row runs the same paper once with Unicode text and once with GBK-encoded bytes in
        // the text columns.
        QTest::addColumn<bool>("gbk");
        QTest::newRow("text") << false;
        QTest::newRow("code page 936 bytes") << true;
    }
    void plainTextIsExported()
    {
        QFETCH(bool, gbk);
        // Turns a UTF-8 literal into what the column will hold: a QString, or GBK bytes for the
        // second row.
        const auto stored = [gbk](const char* text) {
            const QString s = QString::fromUtf8(text);
            return gbk ? QVariant(QByteArray(QStringEncoder("GBK").encode(s))) : QVariant(s);
        };
        // Only type 66 is set up, so the paper has a single section.
        exec(PaperTableDdl(QStringLiteral("tab_exam1")));
        exec(QStringLiteral(
            "insert into tab_tx1 (A1, B1, B2, B3, [time]) values (66, '综合分析题', 10, 2, 1)"));
        exec(QStringLiteral("insert into tab_fgmc (id, bh, n, q, q1, q2, q4) values "
                            "('01', 1, '安全生产法', 1, 0, 0, 0), ('010101', 2, '方针与机制', 1, 0, 0, 0)"));
        exec(QStringLiteral("insert into tab_rule (id, ftid, sn, n, q, q1, q2, q4) values "
                            "('010101', '010101003', '第三条', :n, 1, 0, 0, 0)"),
             {{"n", stored("第三条 安全第一")}});
        // The '\n' in the stored stem must become two paragraphs: "案例：某厂房" and "起火".
        exec(QStringLiteral("insert into tab_title (A1, A15) values ('3101016600010000', :t)"),
             {{"t", stored("案例：某厂房\n起火")}});
        // The explanation and the linked article are also plain text, so every text path is
        // covered.
        question(QStringLiteral("3101016600010000-01"), 66, QStringLiteral("AC"), stored("下列说法正确的是"),
                 stored("依据第三条"), {QStringLiteral("010101003")});

        // The recordset is left at its initial position; only the content is checked here.
        db::Recordset paper(DM1->ADOCn1);
        paper.open(QStringLiteral("select * from tab_exam1"));
        docwriter::DocWriter doc;
        WritePaperDocument(doc, DM1->ADOCn1, paper, QStringLiteral("模拟试卷一"), 1);
        QStringList paragraphs;
        for (QTextBlock b = doc.document().begin(); b.isValid(); b = b.next())
            paragraphs << b.text();
        const QStringList expected = {"模拟试卷一",
                                      "",
                                      "",
                                      "一、综合分析题[共10题，每题2分，总计20分]",
                                      "案例：某厂房",
                                      "起火",
                                      "1、下列说法正确的是",
                                      "答案：",
                                      "",
                                      "",
                                      "第1题",
                                      "试题答案：AC",
                                      "试题解析：",
                                      "依据第三条",
                                      "考点：",
                                      "方针与机制 第三条；",
                                      "第三条 安全第一",
                                      ""};
        // Exact comparison, so a line break exported as anything other than a new paragraph fails.
        QCOMPARE(paragraphs, expected);
    }

    // The paper's name is the document's title: larger than the text, bold and centred, and the
    // title of the written PDF (and of the document, which the OpenDocument writer has no place
    // for). Each section heading, each question
    // (from its stem, where it has one) and each answer starts with room above it; nothing else.
    void titleAndSpacing()
    {
        // Uses the same seven-question paper as contentInOrder.
        paperFixture();
        db::Recordset paper(DM1->ADOCn1);
        paper.open(QStringLiteral("select * from tab_exam1"));
        docwriter::DocWriter doc;
        WritePaperDocument(doc, DM1->ADOCn1, paper, QStringLiteral("模拟试卷一"), 1);

        const QTextBlock title = doc.document().begin();
        QCOMPARE(title.text(), QStringLiteral("模拟试卷一"));
        // Only the horizontal part of the alignment is compared, so vertical flags do not matter.
        QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        const QTextCharFormat chars = title.begin().fragment().charFormat();
        QVERIFY(chars.fontWeight() >= QFont::Bold);
        // With a default body size of 10 points, the title must be at least 13 points.
        const qreal body = doc.document().defaultFont().pointSizeF();
        QVERIFY2(chars.font().pointSizeF() >= body * 1.3,
                 qPrintable(QStringLiteral("%1 / %2").arg(chars.font().pointSizeF()).arg(body)));
        // Matches the blocks that begin something: numbered questions, "第N题" answer headings, the
        // five numbered sections, the "--" unknown section and the stem.
        const QRegularExpression starts(QStringLiteral("^(\\d+、|第\\d+题$|[一二三四五]、|--|案例背景$)"));
        for (QTextBlock b = title.next(); b.isValid(); b = b.next()) {
            // Question 4 follows its stem, so the room above belongs to the stem and "4、小题一"
            // itself must have none.
            const bool start = starts.match(b.text()).hasMatch() && b.previous().text() != u"案例背景";
            // Room above exactly where a block begins something. Empty paragraphs, second
            // paragraphs, answer lines and "答案：" must have none.
            QVERIFY2((b.blockFormat().topMargin() > 0) == start, qPrintable(b.text()));
            // Only the title is centred.
            QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        }

        const QString pdf = bank_->scratch(QStringLiteral("paper.pdf"));
        doc.writePdf(pdf);
        // The PDF checks run only when the tools are installed.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            // Pages of A4 with margins of 2 cm (57 points): the text starts there.
            const QString words =
                run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
            // Starts far to the right, so the smallest xMin of all words wins. With no words at
            // all, the check below fails.
            double left = 1e9;
            const QRegularExpression xMin(QStringLiteral("<word xMin=\"([0-9.]+)\""));
            for (auto m = xMin.globalMatch(words); m.hasNext();)
                left = std::min(left, m.next().captured(1).toDouble());
            // 2 cm is 2 / 2.54 × 72 ≈ 56.7 points, so the leftmost word must lie between 50 and
            // 65.
            QVERIFY2(left > 50 && left < 65, qPrintable(QString::number(left)));
        }
        if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QVERIFY2(run(QStringLiteral("pdfinfo"), {pdf})
                         .contains(QRegularExpression(QStringLiteral("^Title: +模拟试卷一$"),
                                                      QRegularExpression::MultilineOption)),
                     qPrintable(run(QStringLiteral("pdfinfo"), {pdf})));
        const QString odt = bank_->scratch(QStringLiteral("paper.odt"));
        doc.writeOdt(odt);
        // The ODT has no place for a title, so the title is checked on the document's meta
        // information instead.
        QCOMPARE(doc.document().metaInformation(QTextDocument::DocumentTitle), QStringLiteral("模拟试卷一"));
        const QString xml =
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("content.xml")});
        QVERIFY(xml.contains(QStringLiteral("fo:text-align=\"center\"")));
        // Spacing must reach the file as top margins, not only the in-memory formats.
        QVERIFY(xml.contains(QStringLiteral("fo:margin-top=\"")));
    }

    // From the score records through the real loops: the learner opens a marked paper, presses
    // "生成文档", the save dialog proposes the documents folder and the paper's name, the
    // document is written there and opened with the desktop's program.
    void fromTheScoreRecords()
    {
        bank_->installPictures();
        paperFixture();
        // The score record and the exported document both use this name.
        const QString name = PaperName(QDate(2026, 12, 11), 1, 1);
        exec(QStringLiteral("insert into tab_cj (A1, A3, A3_1, D1, A6, D2) values "
                            "('tab_exam1', :n, 1, '2026-12-11', 75, '1:02:03')"),
             {{"n", name}});
        // A name with a space and non-ASCII characters, to check that the path reaches both the
        // writer and the opener intact.
        const QString target = bank_->scratch(QStringLiteral("导出 试卷.odt"));
        QString proposed, opened, notice;
        // Records the opened path and whether the progress window is still visible at that moment.
        // It then queues a click on the exam window's button. Queuing with a zero timer lets the
        // export return before the exam window reacts.
        desktop::setOpenHandler([&](const QString& path) {
            opened = path;
            notice = FrmProgress->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden");
            QTimer::singleShot(0, FrmExam, [] { FrmExam->ui->epEfTrBtn7->click(); });
            return true;
        });
        // Releases the scripted dialogs so the modal windows and the file dialog actually show,
        // each answered by the script below.
        dialogs_.reset();
        // Each handler answers the next modal window of its type, in the order given. The check
        // window appears twice: before and after the export.
        ModalScript script;
        script.on<TFrmCheck>([](TFrmCheck& w) { w.ui->SpeedButton2->click(); })
            .on<TFrmExam>([](TFrmExam& exam) { exam.ui->epEfTrBtn10->click(); })
            .on<QFileDialog>([&](QFileDialog& d) {
                // Built from the dialog's directory and the file name it proposes, so both must
                // match the default export path.
                proposed =
                    QDir(d.directory().absolutePath()).filePath(d.selectedFiles().value(0).section(u'/', -1));
                // Typing into the dialog's own line edit, then accepting, goes through the
                // dialog's normal acceptance.
                d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
                QMetaObject::invokeMethod(&d, "accept");
            })
            .on<TFrmCheck>([](TFrmCheck& w) { w.ui->SpeedButton3->click(); });
        // The start window's command entry begins the whole chain, from the score records to the
        // exam window.
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("cj"), QString());
        // On failure, the script's log shows which windows appeared and in what order.
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(proposed, DefaultExportPath(name));
        QVERIFY(proposed.endsWith(name + QStringLiteral(".odt")));
        QCOMPARE(opened, target);
        // The progress window must be hidden before the desktop program is asked to open the
        // document.
        QCOMPARE(notice, QStringLiteral("hidden"));
        // When the reader is installed, the first line is the paper's name and the bold stem
        // appears exactly once as a numbered question.
        if (!QStandardPaths::findExecutable(QStringLiteral("odt2txt")).isEmpty()) {
            const QStringList lines = odtLines(target);
            QCOMPARE(lines.value(0), name);
            QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^\\d+、题干有粗体字$"))).size() == 1);
        }
    }

    // Failures: nothing half-written, the warning in the program's words; a PDF on request;
    // no program to open the document: the learner is told where it is.
    void writingAndOpening_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opener");
        QTest::addColumn<QString>("message");
        // A folder that does not exist makes writing fail, and the warning uses the program's
        // wording.
        QTest::newRow("no such folder") << "missing/paper.odt" << true << "导出试题发生错误，请退出后重试！";
        QTest::newRow("pdf") << "paper.pdf" << true << "";
        // With no program to open the document, the learner is told where it was written.
        QTest::newRow("no opener") << "paper.odt" << false << "试卷已导出到：";
        QTest::newRow("pdf, no opener") << "paper.pdf" << false << "试卷已导出到：";
    }
    void writingAndOpening()
    {
        QFETCH(QString, file);
        QFETCH(bool, opener);
        QFETCH(QString, message);
        paperFixture();
        // The scratch path lies under the bank, so "missing/" names a folder that does not exist
        // there.
        const QString path = bank_->scratch(file);
        int opens = 0;
        // Counts attempts to open and reports success or failure as the row asks.
        desktop::setOpenHandler([&](const QString&) {
            ++opens;
            return opener;
        });
        // FrmExam points at this stack-allocated window while it is in use and is cleared before
        // the window is destroyed.
        TFrmExam exam;
        FrmExam = &exam;
        exam.SetUpExam(QStringLiteral("tab_exam1"), QStringLiteral("模拟试卷一"), PaperMode::Old, 75,
                       QStringLiteral("1:02:03"));
        // The paper must open before export is possible.
        QVERIFY(exam.OpenPaper());
        exam.show();
        // The next file dialog returns this path.
        dialogs_->answerFile(path);
        exam.ui->epEfTrBtn10->click();
        FrmExam = nullptr;
        if (message.isEmpty()) {
            // The PDF row with an opener shows no message at all.
            QCOMPARE(dialogs_->messages().size(), size_t(0));
        } else {
            QCOMPARE(dialogs_->messages().size(), size_t(1));
            QVERIFY(dialogs_->messages()[0].text.startsWith(message));
        }
        const bool failed = file.startsWith(QLatin1String("missing"));
        // A failed write leaves no file behind, and a successful one leaves the file at the chosen
        // path.
        QCOMPARE(QFileInfo::exists(path), !failed);
        // Opening is tried exactly once after a successful write, and never after a failure.
        QCOMPARE(opens, failed ? 0 : 1);
        if (failed) {
            QCOMPARE(dialogs_->messages()[0].title, QStringLiteral("警告"));
            QCOMPARE(dialogs_->messages()[0].icon, QMessageBox::Warning);
        } else if (!opener) {
            // The message names the file with the platform's separators.
            QVERIFY(dialogs_->messages()[0].text.contains(QDir::toNativeSeparators(path)));
        }
        if (file.endsWith(QLatin1String(".pdf")) &&
            !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            // The answers begin on a page of their own.
            const QStringList pages =
                run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).split(u'\f');
            QVERIFY(pages.size() >= 2);
            // The first page has the questions but not the answers.
            QVERIFY(pages[0].contains(QStringLiteral("题干有粗体字")) &&
                    !pages[0].contains(QStringLiteral("答案：")));
            QVERIFY(pages[1].contains(QStringLiteral("答案：")));
        }
    }

    // The type chosen in the save dialog decides how the document is written and the suffix
    // of its name; the document opened is the one written.
    void chosenType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        // The filter texts must match the ones the save dialog offers, since the chosen one
        // selects the format.
        const QString odt = QStringLiteral("OpenDocument 文本(*.odt)"),
                      pdf = QStringLiteral("PDF 文档(*.pdf)");
        // No suffix typed: the type's suffix is added and the file starts with the PDF header.
        QTest::newRow("pdf, no suffix") << "paper" << pdf << "paper.pdf" << QByteArray("%PDF-");
        QTest::newRow("odt, no suffix") << "paper" << odt << "paper.odt" << QByteArray("PK");
        // A suffix that does not belong to the chosen type is kept, and the type's suffix is
        // appended after it.
        QTest::newRow("pdf, another program's suffix")
            << "paper.docx" << pdf << "paper.docx.pdf" << QByteArray("%PDF-");
        // ODT files are zip archives, so they start with "PK".
        QTest::newRow("odt, another program's suffix")
            << "paper.txt" << odt << "paper.txt.odt" << QByteArray("PK");
    }
    void chosenType()
    {
        QFETCH(QString, typed);
        QFETCH(QString, type);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        paperFixture();
        QString opened;
        desktop::setOpenHandler([&](const QString& path) {
            opened = path;
            return true;
        });
        TFrmExam exam;
        FrmExam = &exam;
        exam.SetUpExam(QStringLiteral("tab_exam1"), QStringLiteral("模拟试卷一"), PaperMode::Old, 75,
                       QStringLiteral("1:02:03"));
        QVERIFY(exam.OpenPaper());
        // Answers the save dialog with the typed name and the chosen type.
        dialogs_->answerFile(bank_->scratch(typed), type);
        exam.ui->epEfTrBtn10->click();
        FrmExam = nullptr;
        QVERIFY(dialogs_->messages().empty());
        // The file opened must be the one actually written, suffix included.
        QCOMPARE(opened, bank_->scratch(written));
        QFile f(opened);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The leading bytes prove which writer produced the file, whatever its name.
        QVERIFY(f.read(magic.size()) == magic);
        // When a suffix was added, nothing may be written under the name as typed.
        if (typed != written) QVERIFY(!QFileInfo::exists(bank_->scratch(typed)));
    }

    // An existing document is replaced only when the learner says so; the question is about
    // the file that would be written.
    void keepsAnExistingDocument_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::newRow("typed in full") << "paper.pdf" << QString();
        // Only the type adds the suffix here, so the existing-file question must concern
        // "paper.pdf", not "paper".
        QTest::newRow("suffix from the type") << "paper" << QStringLiteral("PDF 文档(*.pdf)");
    }
    void keepsAnExistingDocument()
    {
        QFETCH(QString, typed);
        QFETCH(QString, type);
        paperFixture();
        // An existing file with known content, so any replacement shows.
        const QString path = bank_->scratch(QStringLiteral("paper.pdf"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        TFrmExam exam;
        FrmExam = &exam;
        exam.SetUpExam(QStringLiteral("tab_exam1"), QStringLiteral("模拟试卷一"), PaperMode::Old, 75,
                       QStringLiteral("1:02:03"));
        QVERIFY(exam.OpenPaper());
        dialogs_->answerFile(bank_->scratch(typed), type);
        // Answers the replace question with No. The file dialog is then cancelled, so nothing is
        // written.
        dialogs_->answerMessage(QMessageBox::No); // not replaced; the dialog is then cancelled
        exam.ui->epEfTrBtn10->click();
        FrmExam = nullptr;
        // The only message is the replace question; no warning follows the refusal.
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QVERIFY(dialogs_->messages()[0].text.contains(QStringLiteral("已经存在")));
        // The question names the full path, with the suffix added by the type where there was one.
        QVERIFY(dialogs_->messages()[0].text.contains(QDir::toNativeSeparators(path)));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        // Refusing must not lead to writing the other format instead.
        QVERIFY(!QFileInfo::exists(bank_->scratch(QStringLiteral("paper.odt"))));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
