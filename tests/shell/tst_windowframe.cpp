// The program's frame on the secondary windows (title strip, close button, dragging, place on
// the screen) and the program's icons on system message boxes.
#include "exam/ucheck.h"
#include "exam/ueset.h"
#include "platform/desktop/inputmethod.h"
#include "platform/desktop/modal.h"
#include "practice/ubj.h"
#include "practice/ujx.h"
#include "shell/common.h"
#include "shell/startup.h"
#include "shell/uconfig.h"
#include "shell/windowframe.h"
#include "support/fakes.h"
#include "support/tempbank.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A window of class W that counts the calls of its done(): every way of closing ends there.
template <typename W> class Probe : public W {
public:
    // Passes nullptr as the parent, so the probe is a top-level window. The counter is held by
    // reference and must outlive the probe. Each test declares it before the window's unique_ptr,
    // so the window is destroyed first.
    explicit Probe(int& dones) : W(nullptr), dones_(dones) {}

protected:
    // Counts the call and then forwards to W::done, so the window's own closing still runs. The
    // close button and Escape tests each expect the count to reach exactly 1.
    void done(int r) override
    {
        ++dones_;
        W::done(r);
    }

private:
    int& dones_;
};

// Builds the probed window whose class matches the given object name and returns nullptr for any
// other name.
std::unique_ptr<QDialog> makeWindow(const QString& name, int& dones)
{
    if (name == u"TFrmConfig") return std::make_unique<Probe<TFrmConfig>>(dones);
    if (name == u"TFrmBj") return std::make_unique<Probe<TFrmBj>>(dones);
    if (name == u"TFrmJx") return std::make_unique<Probe<TFrmJx>>(dones);
    if (name == u"TFrmEset") return std::make_unique<Probe<TFrmEset>>(dones);
    if (name == u"TFrmCheck") return std::make_unique<Probe<TFrmCheck>>(dones);
    return nullptr;
}

// Gives the rectangle of w in the coordinates of window by mapping w's top-left corner. This lets
// children be compared with the strip and the window's border.
QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    // Created in init for every test. messageBoxesShowOwnIcons resets it so that a real message
    // box opens.
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Shared data table: the five window classes with their expected titles, crossed with two
    // ScreenMode values. This gives ten rows named like "TFrmBj 800", with all "1024" rows before
    // the "800" rows.
    static void windows()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("screen");
        const std::pair<const char*, const char*> all[] = {{"TFrmConfig", "系统设置"},
                                                           {"TFrmBj", "笔记"},
                                                           {"TFrmJx", "解析"},
                                                           {"TFrmEset", "考试设置"},
                                                           {"TFrmCheck", "查阅试卷"}};
        for (const char* screen : {"1024", "800"})
            for (const auto& [window, title] : all)
                QTest::addRow("%s %s", window, screen)
                    << QString::fromLatin1(window) << QString::fromUtf8(title) << QString::fromLatin1(screen);
    }

private slots:
    // Globals are reset and a fresh empty bank exists before the program starts on its folder.
    // ConfigMode is set after StartProgram, so it overrides whatever startup left. The
    // input-method provider is replaced with one whose list is empty and whose second function
    // returns false.
    void init()
    {
        ResetGlobals();
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
        ConfigMode = 0;
        desktop::setInputMethodProvider(
            {[] { return QStringList(); }, [](QWidget*, const QString&) { return false; }});
    }
    // Undoes init in reverse order: the provider is cleared and the program stopped before the
    // dialog handlers and the bank folder go away.
    void cleanup()
    {
        desktop::setInputMethodProvider({});
        StopProgram();
        dialogs_.reset();
        bank_.reset();
    }

    void framed_data() { windows(); }
    void framed()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QString, screen);
        // Set before the window is constructed, so the screen mode is already in effect while the
        // window builds itself.
        ScreenMode = screen;
        int dones = 0;
        std::unique_ptr<QDialog> w = makeWindow(window, dones);
        QVERIFY(w);
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), title);
        // The window has no system title or close box; the strip checked below stands in for both.
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(w->windowFlags() & (Qt::WindowTitleHint | Qt::WindowCloseButtonHint)));

        QFrame* strip = WindowTitleStrip(w.get());
        QVERIFY(strip);
        QCOMPARE(w->findChild<QFrame*>(QStringLiteral("TitleStrip")), strip);
        auto* caption = strip->findChild<QLabel*>(QStringLiteral("TitleCaption"));
        auto* close = strip->findChild<QToolButton*>(QStringLiteral("TitleClose"));
        QVERIFY(caption && close);
        QCOMPARE(caption->text(), title);
        QCOMPARE(close->text(), QStringLiteral("×"));
        // With Qt::NoFocus, clicking the close button never takes keyboard focus from the window's
        // own widgets.
        QCOMPARE(close->focusPolicy(), Qt::NoFocus);

        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The strip runs across the top inside the border; the window's own widgets lie below it.
        QCOMPARE(strip->geometry(), QRect(1, 1, w->width() - 2, strip->height()));
        QVERIFY(strip->isVisible() && caption->isVisible() && close->isVisible());
        QVERIFY(caption->width() >= caption->sizeHint().width());
        // The strip spans x = 1 to width - 2, so the last column is the border. With width 400,
        // the close button's right edge must be below 399.
        QVERIFY(inWindow(close, w.get()).right() < w->width() - 1);
        // Skips widgets that belong to another top-level window or are hidden. Every remaining
        // widget outside the strip must start below the strip's bottom row, and failures name the
        // child.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (child->window() != w.get() || !child->isVisibleTo(w.get())) continue;
            if (child == strip || strip->isAncestorOf(child)) continue;
            QVERIFY2(inWindow(child, w.get()).top() > strip->geometry().bottom(),
                     qPrintable(child->objectName() + QStringLiteral(" under the title strip")));
        }
        // On the screen, whole.
        const QRect area = w->screen()->availableGeometry();
        // frameGeometry includes any system frame, and the available area excludes the screen's
        // panels. The whole window must therefore fit where windows may go.
        QVERIFY2(
            area.contains(w->frameGeometry()),
            qPrintable(
                QStringLiteral("%1x%2 at %3,%4").arg(w->width()).arg(w->height()).arg(w->x()).arg(w->y())));
        // The caption follows the title.
        w->setWindowTitle(title + QStringLiteral("*"));
        QCOMPARE(caption->text(), title + QStringLiteral("*"));
        // Restores the title so the close check below runs on the original window state.
        w->setWindowTitle(title);

        // The close button closes the window as its close box did: through done(), once.
        close->click();
        QVERIFY(!w->isVisible());
        // Rejected, with a single done() call, is the same outcome escapeStillCloses expects from
        // the Escape key.
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(dones, 1);
    }

    void escapeStillCloses_data() { windows(); }
    // Even without a system frame, Escape must still reach the dialog's own handling and close it
    // once with Rejected.
    void escapeStillCloses()
    {
        QFETCH(QString, window);
        QFETCH(QString, screen);
        ScreenMode = screen;
        int dones = 0;
        std::unique_ptr<QDialog> w = makeWindow(window, dones);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(dones, 1);
    }

    // Pressing at (10,10) and releasing at (30,25) on the caption must move the window by exactly
    // (20,15). Only TFrmJx is checked, with whatever ScreenMode ResetGlobals left.
    void draggedByTheStrip()
    {
        int dones = 0;
        std::unique_ptr<QDialog> w = makeWindow(QStringLiteral("TFrmJx"), dones);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* caption = w->findChild<QLabel*>(QStringLiteral("TitleCaption"));
        const QPoint from = w->pos();
        QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(caption, QPoint(30, 25));
        QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(30, 25));
        QCOMPARE(w->pos(), from + QPoint(20, 15));
        // Dropped far off the screen, it comes back whole.
        QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(10, 10));
        // A drop at (-3000,-3000) would put the window far off the screen. After release it must
        // lie wholly in the available area, and dragging must never close it (dones stays 0).
        QTest::mouseMove(caption, QPoint(-3000, -3000));
        QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(-3000, -3000));
        QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
        QCOMPARE(dones, 0);
    }

    // One row per standard icon, with the resource picture the box is expected to show.
    void messageBoxesShowOwnIcons_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("picture");
        QTest::newRow("information") << int(QMessageBox::Information) << ":/ui/icon-info.png";
        QTest::newRow("warning") << int(QMessageBox::Warning) << ":/ui/icon-warning.png";
        QTest::newRow("critical") << int(QMessageBox::Critical) << ":/ui/icon-error.png";
        QTest::newRow("question") << int(QMessageBox::Question) << ":/ui/icon-question.png";
    }
    void messageBoxesShowOwnIcons()
    {
        QFETCH(int, icon);
        QFETCH(QString, picture);
        // Resetting removes the scripted message handler, so desktop::messageBox runs a real modal
        // box.
        dialogs_.reset(); // the real message box this time
        // Both images are converted to ARGB32 so that the comparison does not depend on pixel
        // format.
        const QImage expected = QPixmap(picture).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());
        bool seen = false, sameIcon = false, plainButtons = false;
        QStringList captions;
        // desktop::messageBox blocks in its own loop, so the checks run from this 10 ms timer
        // inside that loop. The seen flag stops a second pass before the box has closed.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seen) return;
            seen = true;
            sameIcon = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32) == expected;
            plainButtons = true;
            for (QAbstractButton* b : box->buttons()) {
                captions << b->text();
                plainButtons = plainButtons && b->icon().isNull();
            }
            // Clicking Cancel ends the modal loop, and Cancel is the answer compared after the
            // call returns.
            box->button(QMessageBox::Cancel)->click();
        });
        poll.start();
        const auto answer =
            desktop::messageBox(nullptr, QMessageBox::Icon(icon), QStringLiteral("提示"),
                                QStringLiteral("要继续么？"), QMessageBox::Ok | QMessageBox::Cancel);
        poll.stop();
        QVERIFY(seen);
        QCOMPARE(answer, QMessageBox::Cancel);
        QVERIFY(sameIcon);
        QVERIFY(plainButtons);
        // Sorting makes the check independent of the order in which the box lays out its buttons.
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    }
};

QTEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
