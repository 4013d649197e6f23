// Modal windows and messages for the desktop: each is a child window (transient parent) of the
// shown window it was opened from, and Enter, Escape and the close button answer as intended
// in the program's message dialog and in system message boxes, whatever order the desktop's
// theme gives the buttons.
#include "catalog/ukmmc.h"
#include "platform/desktop/modal.h"
#include "practice/ulxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/udlg.h"
#include "shell/uprogress.h"
#include "support/modalscript.h"
#include "support/tempbank.h"

#include "ui_udlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// The window a shown window belongs to for the desktop, as a widget.
QWidget* transientParentOf(const QWidget* w)
{
    const QWindow* parent = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (parent && t->windowHandle() == parent) return t;
    return nullptr;
}

QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

// The button order of a GNOME session's theme: Cancel before Ok.
class GnomeButtonOrder : public QProxyStyle {
public:
    explicit GnomeButtonOrder(const QString& base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonLayout) return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

enum class Act { Enter, Escape, Close };

// Once the next modal window shows, acts on it as the learner does: a key goes to the widget
// that has the focus, the close is the desktop's (a close event); or presses the named button.
// Records the window's focus and buttons.
class Answer : public QObject {
public:
    explicit Answer(Act act, const char* press = nullptr) : act_(act), press_(press)
    {
        connect(&poll_, &QTimer::timeout, this, [this] {
            QWidget* top = QApplication::activeModalWidget();
            // The learner's keys reach a window once the desktop has made it the active one.
            if (done_ || !top || !top->isVisible() || !top->isActiveWindow()) return;
            done_ = true;
            poll_.stop();
            QWidget* focus = QApplication::focusWidget();
            focusInside = focus && focus->window() == top;
            QList<QPushButton*> shown;
            for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->isVisible()) shown << b;
            std::sort(shown.begin(), shown.end(), [top](QPushButton* l, QPushButton* r) {
                return l->mapTo(top, QPoint()).x() < r->mapTo(top, QPoint()).x();
            });
            for (QPushButton* b : shown)
                order << b->text();
            if (press_)
                top->findChild<QPushButton*>(QLatin1String(press_))->click();
            else if (act_ == Act::Close)
                top->close();
            else
                QTest::keyClick(focusInside ? focus : top,
                                act_ == Act::Enter ? Qt::Key_Return : Qt::Key_Escape);
            // A window that refused to go would hold the test; it is ended here and noticed.
            if (top->isVisible()) {
                stayed = true;
                if (auto* d = qobject_cast<QDialog*>(top)) d->done(-1);
            }
        });
        poll_.start(10);
    }
    bool focusInside = false;
    bool stayed = false;
    QStringList order; // the captions of the buttons, left to right

private:
    Act act_;
    const char* press_;
    QTimer poll_;
    bool done_ = false;
};

} // namespace

class TestModal : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    QString baseStyle_;

private slots:
    void initTestCase() { baseStyle_ = QApplication::style()->name(); }

    void init()
    {
        ResetGlobals();
        bank_ = std::make_unique<TempBank>();
        bank_->installPictures();
        desktop::setModalHandler({});
        desktop::setMessageHandler({});
        QVERIFY(StartProgram(nullptr, bank_->folder()));
        QVERIFY(QTest::qWaitForWindowActive(FrmStart));
    }
    void cleanup()
    {
        StopProgram();
        bank_.reset();
        QApplication::setStyle(baseStyle_);
    }

    // The real loops from the start page: a menu window belongs to the start page, a message
    // to the window it was opened over, a window opened through ExecFrom to the shown window
    // its hidden opener came from, and "到时间了" to the practice window.
    void windowsBelongToTheirOpeners()
    {
        ModalScript script;
        QPointer<QWidget> catalog, practice;
        QWidget *catalogParent = nullptr, *practiceParent = nullptr, *catalogParentAfter = nullptr;
        bool messageOverCatalog = false, catalogAside = false, timeUpOverPractice = false;
        QString timeUpText;
        script
            .on<TFrmkmmc>([&](TFrmkmmc& c) {
                catalog = &c;
                catalogParent = transientParentOf(&c);
                DM1->Cn1Table_kmmc.first(); // a subject, not a chapter: a message says so
                button(c, "SpeedButton1")->click();
            })
            .on<QMessageBox>([&](QMessageBox& box) {
                messageOverCatalog = catalog && transientParentOf(&box) == catalog;
                box.button(QMessageBox::Ok)->click();
            })
            .on<TFrmkmmc>([&](TFrmkmmc& c) {
                DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("310102"));
                button(c, "SpeedButton1")->click();
            })
            .on<TFrmLxxt>([&](TFrmLxxt& p) {
                practice = &p;
                catalogAside = catalog && !catalog->isVisible();
                practiceParent = transientParentOf(&p);
                // The question's own timer, run out at once.
                p.questionTimer()->start(1);
                QTRY_VERIFY(p.questionTimeUp());
                button(p, "BtnClose")->click();
            })
            .on<TFrmDlg>([&](TFrmDlg& d) {
                timeUpText = d.ui->fcLabel1->text();
                timeUpOverPractice = practice && transientParentOf(&d) == practice;
                d.ui->fcShapeBtn3->click();
            })
            .on<TFrmkmmc>([&](TFrmkmmc& c) {
                catalogParentAfter = transientParentOf(&c);
                button(c, "SpeedButton6")->click();
            });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("lx"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(catalogParent, FrmStart);
        QVERIFY(messageOverCatalog);
        QVERIFY(catalogAside);
        QCOMPARE(practiceParent, FrmStart); // not the hidden catalog
        QCOMPARE(timeUpText, QStringLiteral("到时间了"));
        QVERIFY(timeUpOverPractice);
        QCOMPARE(catalogParentAfter, FrmStart);
    }

    // A message with no window named: over the active modal window, else the active window;
    // a hidden window gives way to the shown one it came from, and finally to the start page.
    void messagesFindAShownOpener()
    {
        QWidget* overStart = nullptr;
        {
            QTimer::singleShot(0, [&] {
                QWidget* box = QApplication::activeModalWidget();
                overStart = transientParentOf(box);
                box->close();
            });
            desktop::messageBox(nullptr, QMessageBox::Information, QStringLiteral("提示"),
                                QStringLiteral("一"));
        }
        QCOMPARE(overStart, FrmStart);

        // A window that stepped aside: its message goes over the start page, never the hidden one.
        QDialog aside;
        desktop::attachToOpener(&aside, FrmStart);
        aside.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aside));
        aside.QWidget::setVisible(false);
        QWidget* overAside = nullptr;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            overAside = transientParentOf(box);
            box->close();
        });
        desktop::messageBox(&aside, QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("二"));
        QCOMPARE(overAside, FrmStart);

        // The progress notice stays over the window it reports on.
        FrmProgress->ShowNotice(QStringLiteral("正在初始化数据..."));
        QCOMPARE(transientParentOf(FrmProgress), FrmStart);
        FrmProgress->HideNotice();
    }

    // The program's message dialog in every layout: Enter presses the first button, Escape and
    // the desktop's close give the answer that loses nothing (取消 of a question, a notice's only
    // button, never 作废).
    void dialogKeys_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("act");
        QTest::addColumn<int>("answer");
        const struct {
            const char* name;
            int layout;
            const char* variant;
            int enter, safe;
        } rows[] = {{"确定 取消", 0, "NO", 1, 2},      {"确定 作废", 0, "Exam", 1, 1},
                    {"确定 (3)", 1, "NO", 3, 3},       {"取消 (3)", 1, "Exam", 3, 3},
                    {"确定 取消 确定", 2, "NO", 1, 2}, {"确定 作废 取消", 2, "Exam", 1, 3},
                    {"确定 (1)", 3, "NO", 1, 1}};
        for (const auto& r : rows) {
            const QString variant = QString::fromLatin1(r.variant);
            QTest::addRow("%s Enter", r.name) << r.layout << variant << int(Act::Enter) << r.enter;
            QTest::addRow("%s Escape", r.name) << r.layout << variant << int(Act::Escape) << r.safe;
            QTest::addRow("%s close", r.name) << r.layout << variant << int(Act::Close) << r.safe;
        }
    }
    void dialogKeys()
    {
        QFETCH(int, layout);
        QFETCH(QString, variant);
        QFETCH(int, act);
        QFETCH(int, answer);
        // An earlier question's last button must not count: the dialog is long-lived.
        {
            Answer earlier(Act::Enter, "fcShapeBtn2");
            QCOMPARE(
                ShowDlg(QStringLiteral("提示"), QStringLiteral("先前的问题"), 2, 0, QStringLiteral("NO")), 2);
        }
        Answer a{Act(act)};
        QCOMPARE(ShowDlg(QStringLiteral("提示"), QStringLiteral("要继续么？"), layout, 0, variant), answer);
        QVERIFY(!a.stayed);
        QVERIFY(a.focusInside);
    }

    // System message boxes: Enter presses the default (the caller's, else the first button),
    // also where the desktop's theme puts Cancel first; Escape and the close button give the
    // answer that loses nothing.
    void messageKeys_data()
    {
        QTest::addColumn<bool>("gnome");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("act");
        QTest::addColumn<int>("answer");
        using B = QMessageBox;
        const struct {
            const char* name;
            int buttons, defaultButton, enter, safe;
        } rows[] = {{"Ok", B::Ok, B::NoButton, B::Ok, B::Ok},
                    {"Ok Cancel", B::Ok | B::Cancel, B::NoButton, B::Ok, B::Cancel},
                    {"Ok Cancel, Cancel default", B::Ok | B::Cancel, B::Cancel, B::Cancel, B::Cancel},
                    {"Yes No", B::Yes | B::No, B::NoButton, B::Yes, B::No},
                    {"Yes No, No default", B::Yes | B::No, B::No, B::No, B::No}};
        for (bool gnome : {false, true})
            for (const auto& r : rows) {
                const char* order = gnome ? "GNOME order" : "theme's order";
                QTest::addRow("%s, %s, Enter", r.name, order)
                    << gnome << r.buttons << r.defaultButton << int(Act::Enter) << r.enter;
                QTest::addRow("%s, %s, Escape", r.name, order)
                    << gnome << r.buttons << r.defaultButton << int(Act::Escape) << r.safe;
                QTest::addRow("%s, %s, close", r.name, order)
                    << gnome << r.buttons << r.defaultButton << int(Act::Close) << r.safe;
            }
    }
    void messageKeys()
    {
        QFETCH(bool, gnome);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, act);
        QFETCH(int, answer);
        if (gnome) QApplication::setStyle(new GnomeButtonOrder(baseStyle_));
        Answer a{Act(act)};
        const auto got = desktop::messageBox(
            FrmStart, QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("要继续么？"),
            QMessageBox::StandardButtons(buttons), QMessageBox::StandardButton(defaultButton));
        QVERIFY(!a.stayed);
        QVERIFY(a.focusInside);
        if (gnome && (buttons & QMessageBox::Cancel)) QCOMPARE(a.order.first(), QStringLiteral("取消"));
        QCOMPARE(int(got), answer);
    }
};

QTEST_MAIN(TestModal)
#include "tst_modal.moc"
