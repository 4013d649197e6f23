// The program's windows on the learner's desktop: minimised and restored as one, a window closed
// while the program is minimised brings its opener back, and input given before a window shows
// never acts in it.
#include "platform/desktop/filedialoglocale.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "shell/windowkit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { desktop::setModalHandler({}); }

    // 桌面 minimises every window; bringing back any one of them brings back all, the one that
    // holds the input on top.
    void restoredTogether()
    {
        desktop::restoreTogether();
        QWidget start;
        start.show();
        QDialog catalog, practice;
        catalog.show();
        practice.show();
        desktop::minimiseAll();
        QVERIFY(start.isMinimized() && catalog.isMinimized() && practice.isMinimized());
        practice.setWindowState(practice.windowState() & ~Qt::WindowMinimized);
        QTRY_VERIFY(!start.isMinimized());
        QVERIFY(!catalog.isMinimized());
        QVERIFY(start.isVisible() && catalog.isVisible() && practice.isVisible());
    }

    // A window closed while the program is minimised (from the task bar): the window it stepped
    // aside for comes back, and so does the start page behind it.
    void closingBringsTheOpenerBack()
    {
        QWidget start;
        start.show();
        QDialog catalog;
        catalog.show();
        QDialog practice;
        bool catalogAside = false;
        desktop::setModalHandler([&](QDialog& d) {
            d.show();
            catalogAside = !catalog.isVisible();
            desktop::minimiseAll();
            d.close();
            return int(QDialog::Rejected);
        });
        ExecFrom(&catalog, practice);
        QVERIFY(catalogAside);
        QVERIFY(catalog.isVisible() && !catalog.isMinimized());
        QVERIFY(start.isVisible() && !start.isMinimized());
    }

    // Qt's own file dialog dates its files in Chinese whatever the system's locale.
    void fileDialogDatesFollowTheProgram()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("试卷.odt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        f.close();
        const QDateTime stamp(QDate(2026, 10, 9), QTime(8, 30));
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(stamp, QFileDevice::FileModificationTime));
        f.close();
        QFileDialog d(nullptr, QString(), dir.path());
        d.setOption(QFileDialog::DontUseNativeDialog);
        desktop::useDefaultLocale(d);
        d.setViewMode(QFileDialog::Detail);
        d.show();
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        QModelIndex row;
        QTRY_VERIFY((row = view->model()->index(0, 0, view->rootIndex())).isValid());
        QCOMPARE(row.data().toString(), QStringLiteral("试卷.odt"));
        QCOMPARE(row.siblingAtColumn(3).data().toString(),
                 QLocale(QLocale::Chinese, QLocale::China).toString(stamp, QLocale::ShortFormat));
        QCOMPARE(row.siblingAtColumn(1).data().toString(),
                 QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(2048));
        QCOMPARE(row.siblingAtColumn(2).data().toString(), QStringLiteral("odt 文件"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("资料")));
        QModelIndex folder;
        QTRY_VERIFY((folder = view->model()->index(0, 0, view->rootIndex())).data().toString() ==
                    QStringLiteral("资料"));
        QCOMPARE(folder.siblingAtColumn(2).data().toString(), QStringLiteral("文件夹"));
        QLocale::setDefault(before);
    }

    // Clicks and keys that reach a window within a double-click interval of its showing, or
    // while the hourglass shows, are dropped; later ones act.
    void freshWindowsIgnoreEarlyInput()
    {
        GuardFreshWindows();
        struct Unguard {
            ~Unguard() { GuardFreshWindows(false); }
        } unguard;
        QDialog d;
        auto* button = new QPushButton(QStringLiteral("确定"), &d);
        (new QVBoxLayout(&d))->addWidget(button);
        int clicks = 0;
        connect(button, &QPushButton::clicked, &d, [&] { ++clicks; });
        d.show();
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks, 0);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        {
            BusyCursor loading;
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(clicks, 0);
        }
        // A message that comes while something loads (a failure reported in the middle) is
        // answered as any other: the hourglass waits while it is open.
        {
            BusyCursor loading;
            bool plainPointer = false;
            QTimer::singleShot(QApplication::doubleClickInterval() + 100, [&] {
                plainPointer = !QApplication::overrideCursor();
                if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
            });
            QCOMPARE(desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                                         QStringLiteral("操作未能完成。")),
                     QMessageBox::Ok);
            QVERIFY(plainPointer);
            QVERIFY(QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks, 2);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
