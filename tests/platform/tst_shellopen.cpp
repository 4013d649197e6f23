// Opening pages and help: the desktop's opener when it takes the file, the program's own page
// viewer when it cannot (no opener, or no program for the file's type), the help pages in
// place of the compiled help, and the viewer itself (title, text, links, buttons).
#include "platform/desktop/pageviewer.h"
#include "platform/desktop/shellopen.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

namespace {

void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(text);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

QByteArray page(const char* title, const char* body)
{
    return QByteArray("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>") + title +
           "</title></head><body>" + body + "</body></html>\n";
}

// What the viewer showed when a test answered it.
struct Seen {
    QString windowTitle;
    QString caption;
    QString text;
    QString closeText;
    bool isViewer = false;
};

Seen look(QDialog& d)
{
    Seen s;
    auto* viewer = qobject_cast<desktop::PageViewer*>(&d);
    s.isViewer = viewer != nullptr;
    s.windowTitle = d.windowTitle();
    if (auto* caption = d.findChild<QLabel*>(QStringLiteral("Label1"))) s.caption = caption->text();
    if (viewer) s.text = viewer->browser()->toPlainText();
    if (auto* close = d.findChild<QPushButton*>(QStringLiteral("PageClose"))) s.closeText = close->text();
    return s;
}

} // namespace

class TestShellOpen : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root_; // the program folder, ending in '/'
    QStringList asked_;
    bool opens_ = false;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        root_ = dir_.path() + u'/';
        writeFile(root_ + "htm/法规.htm",
                  page("安全生产法律法规学习汇编",
                       "<h1>第一章 总则</h1><p>第一条 为了加强安全生产工作，制定本法。</p>"
                       "<p><a href=\"第二页.htm\">下一页</a> <a href=\"#end\">末尾</a></p>"
                       "<p><a href=\"../notes.odt\">笔记</a></p><p><a name=\"end\"></a>完</p>"));
        writeFile(root_ + "htm/第二页.htm", page("第二章 生产经营单位的安全生产保障", "<p>第二十条 ……</p>"));
        writeFile(root_ + "htm/untitled.htm", "<html><body><p>没有标题的页面</p></body></html>");
        writeFile(root_ + "help/index.htm",
                  page("Prepdesk 使用帮助", "<h1>Prepdesk 使用帮助</h1><p>从这里开始</p>"
                                            "<a href=\"menu.htm#quit\">退出</a>"));
        writeFile(root_ + "help/menu.htm", page("主菜单", "<h2 id=\"quit\">退出程序</h2>"));
        writeFile(root_ + "zqhelp.chm", "ITSF");
        writeFile(root_ + "notes.odt", "PK");
    }

    void init()
    {
        asked_.clear();
        opens_ = false;
        desktop::setOpenHandler([this](const QString& p) {
            asked_ << p;
            return opens_;
        });
    }

    void cleanup() { desktop::setOpenHandler({}); }

    // The desktop takes the page: the program shows nothing of its own.
    void desktopOpens()
    {
        opens_ = true;
        ScriptedDialogs dialogs;
        QVERIFY(desktop::openDocument(root_ + "/htm/法规.htm"));
        QCOMPARE(asked_, QStringList{root_ + "htm/法规.htm"});
        QVERIFY(dialogs.dialogTitles().isEmpty());
    }

    // No opener: the page appears in the viewer, with its title in the strip and its text.
    void pageFallsBackToViewer()
    {
        ScriptedDialogs dialogs;
        Seen seen;
        dialogs.answerDialog([&](QDialog& d) {
            seen = look(d);
            return int(QDialog::Accepted);
        });
        QVERIFY(desktop::openDocument(root_ + "/htm/法规.htm"));
        QCOMPARE(asked_, QStringList{root_ + "htm/法规.htm"}); // the desktop was asked first
        QVERIFY(seen.isViewer);
        QCOMPARE(seen.windowTitle, QStringLiteral("安全生产法律法规学习汇编"));
        QCOMPARE(seen.caption, QStringLiteral("安全生产法律法规学习汇编"));
        QVERIFY2(seen.text.contains(QStringLiteral("第一条 为了加强安全生产工作，制定本法。")),
                 qPrintable(seen.text));
        QCOMPARE(seen.closeText, QStringLiteral("关闭"));
        QCOMPARE(dialogs.unanswered(), 0);
    }

    // The compiled help cannot be opened: its index page is shown from help/ beside it,
    // also when the .chm was never built.
    void helpFallsBackToItsPages()
    {
        for (const QString& chm : {root_ + "zqhelp.chm", root_ + "missing/../zqhelp2.chm"}) {
            if (chm.endsWith(u"zqhelp2.chm")) QVERIFY(!QFileInfo::exists(chm));
            ScriptedDialogs dialogs;
            Seen seen;
            dialogs.answerDialog([&](QDialog& d) {
                seen = look(d);
                return int(QDialog::Accepted);
            });
            QVERIFY(desktop::openDocument(chm));
            QCOMPARE(seen.caption, QStringLiteral("Prepdesk 使用帮助"));
            QVERIFY(seen.text.contains(QStringLiteral("从这里开始")));
        }
        QCOMPARE(desktop::helpPageFor(QStringLiteral("/p/zqhelp.chm")), QStringLiteral("/p/help/index.htm"));
        QCOMPARE(desktop::helpPageFor(QStringLiteral("/p/htm/a.htm")), QStringLiteral("/p/htm/a.htm"));
    }

    // What the viewer cannot show is reported as not opened, without a window.
    void nothingToShow()
    {
        ScriptedDialogs dialogs;
        QVERIFY(!desktop::openDocument(root_ + "notes.odt"));
        QVERIFY(!desktop::openDocument(root_ + "htm/none.htm"));
        QVERIFY(dialogs.dialogTitles().isEmpty());
        // Without a help folder the compiled help has no fallback either.
        QTemporaryDir bare;
        writeFile(bare.path() + "/zqhelp.chm", "ITSF");
        QVERIFY(!desktop::openDocument(bare.path() + "/zqhelp.chm"));
        QVERIFY(dialogs.dialogTitles().isEmpty());
    }

    // Links to pages are followed inside the viewer; 返回 goes back; 关闭 closes it.
    void viewerFollowsLinks()
    {
        desktop::PageViewer viewer;
        QVERIFY(viewer.openPage(root_ + "htm/法规.htm"));
        auto* caption = viewer.findChild<QLabel*>(QStringLiteral("Label1"));
        auto* back = viewer.findChild<QPushButton*>(QStringLiteral("PageBack"));
        auto* close = viewer.findChild<QPushButton*>(QStringLiteral("PageClose"));
        QVERIFY(caption && back && close);
        QVERIFY(!back->isEnabled());

        emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("第二页.htm")));
        QCOMPARE(caption->text(), QStringLiteral("第二章 生产经营单位的安全生产保障"));
        QVERIFY(viewer.browser()->toPlainText().contains(QStringLiteral("第二十条")));
        QVERIFY(back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(caption->text(), QStringLiteral("安全生产法律法规学习汇编"));

        // A link within the page keeps the page; a link to another kind of file goes to the
        // desktop (here the test's opener).
        emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("#end")));
        QCOMPARE(caption->text(), QStringLiteral("安全生产法律法规学习汇编"));
        opens_ = true;
        emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("../notes.odt")));
        QCOMPARE(asked_, QStringList{root_ + "notes.odt"});

        // A page without a title is named by its file.
        QVERIFY(viewer.openPage(root_ + "htm/untitled.htm"));
        QCOMPARE(caption->text(), QStringLiteral("untitled"));
        QVERIFY(!back->isEnabled());

        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!viewer.isVisible());
        QCOMPARE(viewer.result(), int(QDialog::Accepted));
        QVERIFY(!viewer.openPage(root_ + "notes.odt"));
    }

    // Pages written for browsers keep their colours and stay readable: custom properties are
    // resolved, a style sheet linked without a type is read, and white text meant for a band
    // the engine cannot draw (a gradient on a header) does not vanish on white.
    void browserPagesStayReadable()
    {
        writeFile(
            root_ + "htm/styled.htm",
            "<html><head><meta charset=\"utf-8\"><title>样式</title>"
            "<link rel=\"stylesheet\" href=\"styled.css\">"
            "<style>:root { --teal: #0f5e6e; --band: var(--teal); }\n"
            "header { background: linear-gradient(135deg, var(--band), #2f8fb0); color: #fff; }\n"
            ".k { color: var(--teal); } .m { color: var(--missing, #123456); }</style></head>"
            "<body><header><h1>顶部标题</h1></header>"
            "<p><span class=\"k\">条文编号</span> <em>重点内容</em> <span class=\"m\">备用颜色</span></p>"
            "</body></html>");
        writeFile(root_ + "htm/styled.css", "em { color: #8a3b2f; }\n");
        desktop::PageViewer viewer;
        QVERIFY(viewer.openPage(root_ + "htm/styled.htm"));
        QTextDocument* doc = viewer.browser()->document();
        const auto colourOf = [doc](const char* text) {
            QTextCursor c = doc->find(QString::fromUtf8(text));
            return c.isNull() ? QColor() : c.charFormat().foreground().color();
        };
        QCOMPARE(colourOf("条文编号"), QColor("#0f5e6e"));
        QCOMPARE(colourOf("重点内容"), QColor("#8a3b2f"));
        QCOMPARE(colourOf("备用颜色"), QColor("#123456"));
        QVERIFY(colourOf("顶部标题") != QColor(Qt::white));
        QVERIFY(doc->toPlainText().contains(QStringLiteral("顶部标题")));
    }

    // The viewer fits small screens: never larger than the screen it is on.
    void viewerFitsTheScreen()
    {
        desktop::PageViewer viewer;
        QVERIFY(viewer.openPage(root_ + "help/index.htm"));
        const QRect area = viewer.screen()->availableGeometry();
        QVERIFY(viewer.width() <= area.width());
        QVERIFY(viewer.height() <= area.height());
        QVERIFY(viewer.width() >= 360);
    }

    // The desktop's own check, with stand-ins for xdg-open and xdg-mime on PATH: a type that
    // no application claims cannot be opened, so the viewer shows it and xdg-open never runs.
    void noApplicationForTheType()
    {
        QTemporaryDir bin;
        const QString b = bin.path() + u'/';
        writeFile(b + "xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\ntouch \"$(dirname \"$0\")/opened\"\n",
                  true);
        // query default TYPE: names an application only for the type written in 'known'.
        writeFile(
            b + "xdg-mime",
            "#!/bin/sh\nPATH=/usr/bin:/bin\n[ \"$1 $2\" = \"query default\" ] || exit 1\n"
            "[ \"$3\" = \"$(cat \"$(dirname \"$0\")/known\" 2>/dev/null)\" ] && echo fake.desktop\nexit 0\n",
            true);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path())); // only the stand-ins
        auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });

        const QString html = root_ + "htm/法规.htm";
        QVERIFY(!desktop::desktopHasProgramFor(html));
        writeFile(b + "known", "text/html");
        QVERIFY(desktop::desktopHasProgramFor(html));
        // xdg-open looks for a program by the type's own name: one registered under an alias
        // only ("application/x-chm") is not found.
        writeFile(b + "known", "application/x-chm");
        QVERIFY(!desktop::desktopHasProgramFor(root_ + "zqhelp.chm"));
        writeFile(b + "known", "application/vnd.ms-htmlhelp");
        QVERIFY(desktop::desktopHasProgramFor(root_ + "zqhelp.chm"));
        QVERIFY(!desktop::desktopHasProgramFor(html));

        desktop::setOpenHandler({}); // the real desktop path, with the stand-ins
        ScriptedDialogs dialogs;
        Seen seen;
        dialogs.answerDialog([&](QDialog& d) {
            seen = look(d);
            return int(QDialog::Accepted);
        });
        QVERIFY(desktop::openDocument(html));
        QCOMPARE(seen.caption, QStringLiteral("安全生产法律法规学习汇编"));
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(b + "opened"));

        // Without xdg-open the question is left to Qt's own launcher search.
        QFile::remove(b + "xdg-open");
        QVERIFY(desktop::desktopHasProgramFor(html));
    }

    // A document (an exported PDF) with stand-ins for xdg-open and xdg-mime: opened only when
    // a program is registered for its own type and xdg-open hands it over, or is still showing
    // it after a moment; an opener that fails or cannot start counts as no opener.
    void openingADocument_data()
    {
        QTest::addColumn<QString>("known");
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("ran");
        const QByteArray records =
            "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$1\" > \"$(dirname \"$0\")/opened\"\n";
        QTest::newRow("handed over") << "application/pdf" << records + "exit 0\n" << true << true;
        QTest::newRow("still showing") << "application/pdf" << records + "exec sleep 5\n" << true << true;
        QTest::newRow("an image viewer under an alias") << "image/pdf" << records + "exit 0\n"
                                                        << false << false;
        QTest::newRow("opener fails") << "application/pdf" << records + "exit 3\n" << false << true;
        QTest::newRow("opener cannot start")
            << "application/pdf" << QByteArray("#!/nonexistent/interpreter\n") << false << false;
    }
    void openingADocument()
    {
        QFETCH(QString, known);
        QFETCH(QByteArray, opener);
        QFETCH(bool, opened);
        QFETCH(bool, ran);
        QTemporaryDir bin;
        const QString b = bin.path() + u'/';
        writeFile(b + "xdg-open", opener, true);
        writeFile(b + "xdg-mime",
                  "#!/bin/sh\nPATH=/usr/bin:/bin\n[ \"$1 $2 $3\" = \"query default " + known.toUtf8() +
                      "\" ] && echo viewer.desktop\nexit 0\n",
                  true);
        const QString pdf = root_ + "试卷 一.pdf";
        writeFile(pdf, "%PDF-1.4\n%%EOF\n");
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
        desktop::setOpenHandler({});
        QCOMPARE(desktop::desktopHasProgramFor(pdf), known == u"application/pdf");
        ScriptedDialogs dialogs;
        QCOMPARE(desktop::openDocument(pdf), opened);
        QVERIFY(dialogs.dialogTitles().isEmpty());
        if (ran) {
            QTRY_VERIFY(QFileInfo::exists(b + "opened"));
            QFile f(b + "opened");
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), pdf);
        } else {
            QTest::qWait(200);
            QVERIFY(!QFileInfo::exists(b + "opened"));
        }
    }
};

QTEST_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
