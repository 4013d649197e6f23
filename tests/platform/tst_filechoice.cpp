// Choosing a file: the type selected decides the suffix of a file saved, and the question
// before replacing a file is about the path written.
#include "platform/desktop/modal.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Types = QStringLiteral("OpenDocument 文本(*.odt);;PDF 文档(*.pdf)");
const QString Odt = QStringLiteral("OpenDocument 文本(*.odt)");
const QString Pdf = QStringLiteral("PDF 文档(*.pdf)");

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("kept");
}

desktop::FileRequest saving()
{
    return {true, QStringLiteral("生成文档"), QString(), Types, true};
}

} // namespace

class TestFileChoice : public QObject {
    Q_OBJECT

private slots:
    // The type selected decides: its suffix is added unless the name already ends in the
    // suffix of an offered type, which is then the file's; another program's suffix is kept
    // in the name, followed by the type's.
    void savedType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("type");
        QTest::newRow("pdf chosen, no suffix") << "试卷" << Pdf << "试卷.pdf" << Pdf;
        QTest::newRow("odt chosen, no suffix") << "试卷" << Odt << "试卷.odt" << Odt;
        QTest::newRow("no type reported") << "试卷" << QString() << "试卷.odt" << Odt;
        QTest::newRow("a dot in the name") << "2026.12 试卷" << Pdf << "2026.12 试卷.pdf" << Pdf;
        QTest::newRow("another program's suffix, pdf chosen") << "试卷.docx" << Pdf << "试卷.docx.pdf" << Pdf;
        QTest::newRow("another program's suffix, odt chosen") << "notes.txt" << Odt << "notes.txt.odt" << Odt;
        QTest::newRow("the chosen type's suffix") << "试卷.pdf" << Pdf << "试卷.pdf" << Pdf;
        QTest::newRow("an offered type's suffix written out") << "试卷.PDF" << Odt << "试卷.PDF" << Pdf;
    }
    void savedType()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(QString, written);
        QFETCH(QString, type);
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        dialogs.answerFile(dir.filePath(typed), selected);
        const desktop::FileChoice c = desktop::chooseFile(nullptr, saving());
        QCOMPARE(c.path, dir.filePath(written));
        QCOMPARE(c.filter, type);
        QVERIFY(dialogs.messages().empty());
    }

    // Over an existing file the learner is asked about the file that would be replaced: the
    // name with the type's suffix, not the name typed. "否" brings the dialog back at that name.
    void replacing_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("asked");
        QTest::newRow("the file written, replaced") << "试卷.pdf" << true << "试卷.pdf" << true;
        QTest::newRow("the file written, kept") << "试卷.pdf" << false << "" << true;
        QTest::newRow("a file of the typed name") << "试卷" << true << "试卷.pdf" << false;
        QTest::newRow("a file of the other type") << "试卷.odt" << true << "试卷.pdf" << false;
    }
    void replacing()
    {
        QFETCH(QString, existing);
        QFETCH(bool, replace);
        QFETCH(QString, chosen);
        QFETCH(bool, asked);
        QTemporaryDir dir;
        touch(dir.filePath(existing));
        ScriptedDialogs dialogs;
        dialogs.answerFile(dir.filePath(QStringLiteral("试卷")), Pdf);
        dialogs.answerMessage(replace ? QMessageBox::Yes : QMessageBox::No);
        const desktop::FileChoice c = desktop::chooseFile(nullptr, saving());
        QCOMPARE(c.path, chosen.isEmpty() ? QString() : dir.filePath(chosen));
        QCOMPARE(dialogs.messages().size(), size_t(asked ? 1 : 0));
        if (asked)
            QCOMPARE(dialogs.messages()[0].text,
                     QStringLiteral("文件“%1”已经存在，要替换它吗？")
                         .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("试卷.pdf")))));
        if (!replace) {
            QCOMPARE(int(dialogs.fileRequests().size()), 2);
            QCOMPARE(dialogs.fileRequests()[1].directory, dir.filePath(QStringLiteral("试卷.pdf")));
        }
        QFile f(dir.filePath(existing));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept")); // choosing writes nothing
    }
};

QTEST_MAIN(TestFileChoice)
#include "tst_filechoice.moc"
