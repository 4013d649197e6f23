// Choosing a file: the type selected decides the suffix of a file saved, the question before
// replacing a file is about the path written, and the dialogs of each purpose open where the
// last one was left, the first in the learner's documents folder.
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

desktop::FileRequest saving(const QString& directory = {}, const QString& purpose = {})
{
    return {true, QStringLiteral("生成文档"), directory, Types, true, purpose};
}

} // namespace

class TestFileChoice : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHome> home_;
    QTemporaryDir elsewhere_;

    QString documents() const { return home_->documents(); }
    // "~" stands for the home folder, "@" for a folder elsewhere.
    QString resolved(QString path) const
    {
        if (path.startsWith(u'~')) path.replace(0, 1, home_->path());
        if (path.startsWith(u'@')) path.replace(0, 1, elsewhere_.path());
        return path;
    }

private slots:
    void init()
    {
        QVERIFY(elsewhere_.isValid());
        home_ = std::make_unique<FakeHome>();
        desktop::forgetChosenFolders();
    }
    void cleanup() { home_.reset(); }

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

    // Where the first dialog opens: the folder of what is proposed, when it exists; otherwise
    // the documents folder, else home, with the proposed name.
    void startFolder_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("start");
        QTest::newRow("nothing proposed") << true << ""
                                          << "~/Documents";
        QTest::newRow("nothing proposed, no documents folder") << false << ""
                                                               << "~";
        QTest::newRow("a name") << true << "成绩统计图.bmp"
                                << "~/Documents/成绩统计图.bmp";
        QTest::newRow("a name, no documents folder") << false << "成绩统计图.bmp"
                                                     << "~/成绩统计图.bmp";
        QTest::newRow("a file elsewhere") << true << "@/试卷.odt"
                                          << "@/试卷.odt";
        QTest::newRow("a folder elsewhere") << false << "@"
                                            << "@";
        QTest::newRow("a file in a folder that is gone") << true << "@/gone/试卷.odt"
                                                         << "~/Documents/试卷.odt";
    }
    void startFolder()
    {
        QFETCH(bool, documents);
        QFETCH(QString, directory);
        QFETCH(QString, start);
        if (!documents) QVERIFY(QDir(home_->documents()).removeRecursively());
        ScriptedDialogs dialogs;
        QVERIFY(desktop::chooseFile(nullptr, saving(resolved(directory), QStringLiteral("export")))
                    .path.isEmpty());
        QCOMPARE(dialogs.fileRequests().at(0).directory, resolved(start));
    }

    // Each purpose's dialog opens in the folder last chosen for it in this run, the proposed
    // name kept; a cancelled dialog changes nothing, other purposes are not affected, a folder
    // since removed gives way to the start folder.
    void rememberedFolders()
    {
        QTemporaryDir a, b, c;
        ScriptedDialogs dialogs;
        const auto ask = [&](const QString& purpose, const QString& directory, const QString& answer = {}) {
            if (!answer.isEmpty()) dialogs.answerFile(answer);
            desktop::chooseFile(nullptr, saving(directory, purpose));
            return dialogs.fileRequests().back().directory;
        };
        const QString chart = QStringLiteral("成绩统计图.bmp");
        const QString paper = documents() + QStringLiteral("/试卷.odt");
        QCOMPARE(ask(QStringLiteral("chart"), chart, a.filePath(QStringLiteral("图.odt"))),
                 documents() + u'/' + chart);
        QCOMPARE(ask(QStringLiteral("chart"), chart), a.filePath(chart));
        QCOMPARE(ask(QStringLiteral("chart"), chart), a.filePath(chart)); // cancelled: still there
        QCOMPARE(ask(QStringLiteral("export"), paper, b.filePath(QStringLiteral("卷"))), paper);
        QCOMPARE(ask(QStringLiteral("export"), paper), b.filePath(QStringLiteral("试卷.odt")));
        QCOMPARE(ask(QStringLiteral("chart"), chart), a.filePath(chart));
        QCOMPARE(ask(QStringLiteral("update"), QString()), documents());
        QCOMPARE(ask(QString(), QString(), c.filePath(QStringLiteral("x.odt"))), documents());
        QCOMPARE(ask(QString(), QString()), documents()); // without a purpose nothing is kept
        QCOMPARE(ask(QStringLiteral("update"), QString(), c.filePath(QStringLiteral("u.odt"))), documents());
        QVERIFY(c.remove());
        QCOMPARE(ask(QStringLiteral("update"), QString()), documents());
        desktop::forgetChosenFolders();
        QCOMPARE(ask(QStringLiteral("chart"), chart), documents() + u'/' + chart);
    }
};

QTEST_MAIN(TestFileChoice)
#include "tst_filechoice.moc"
