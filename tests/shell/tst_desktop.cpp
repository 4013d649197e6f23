// The program's windows on the learner's desktop: minimised and restored as one, a window closed
// while the program is minimised brings its opener back, and input given before a window shows
// never acts in it.
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "shell/windowkit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks, 2);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
