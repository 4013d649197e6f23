// The arrangement of the windows for the room a screen leaves them: the rule that picks the
// compact ("800") or the large ("1024") arrangement from the available area, and every window of
// the program, opened as the learner opens it, lying whole inside that area.
#include "catalog/ukmmc.h"
#include "exam/uexam.h"
#include "platform/desktop/window.h"
#include "practice/ulxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "support/fakes.h"
#include "support/tempbank.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QString nameOf(const QWidget& w)
{
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

QString text(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Inside a scrolled view, where a child may lie beyond what shows.
bool scrolled(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

} // namespace

class TestScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeScreenArea> area_;
    std::unique_ptr<TempBank> bank_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<ScriptedRandom> random_;
    QRect room_;
    QStringList seen_;
    QStringList faults_;

    // The window lies whole in the room; its layout has what it needs; every button shows whole.
    void inspect(QWidget& w)
    {
        const QString name = nameOf(w);
        seen_ << name;
        if (!room_.contains(w.frameGeometry()))
            faults_ << name + QStringLiteral(": ") + text(w.frameGeometry()) + QStringLiteral(" outside ") +
                           text(room_);
        if (const QLayout* l = w.layout(); l && l->totalMinimumSize().height() > w.height())
            faults_ << name + QStringLiteral(": its layout needs %1 of height, it has %2")
                                  .arg(l->totalMinimumSize().height())
                                  .arg(w.height());
        if (const QLayout* l = w.layout(); l && l->totalMinimumSize().width() > w.width())
            faults_ << name + QStringLiteral(": its layout needs %1 of width, it has %2")
                                  .arg(l->totalMinimumSize().width())
                                  .arg(w.width());
        for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
            if (b->window() != &w || !b->isVisibleTo(&w) || scrolled(b, &w)) continue;
            // Whole inside each of its parents, up to the window.
            QRect r = b->rect();
            for (const QWidget* c = b; c != &w; c = c->parentWidget()) {
                r.translate(c->pos());
                if (!c->parentWidget()->rect().contains(r)) {
                    faults_ << name + QStringLiteral(": ") + nameOf(*b) + QStringLiteral(" cut off at ") +
                                   text(r);
                    break;
                }
            }
        }
    }

    // Answers the next modal window: shows and inspects it, lets then() open the windows it
    // opens, and closes it as its close box would (or with the named button).
    void expect(const std::function<void(QDialog&)>& then = {}, const char* closeButton = nullptr)
    {
        dialogs_->answerDialog([this, then, closeButton](QDialog& d) {
            d.show();
            inspect(d);
            if (then) then(d);
            if (closeButton)
                d.findChild<QPushButton*>(QLatin1String(closeButton))->click();
            else
                d.close();
            return d.result();
        });
    }

    static void click(QDialog& d, const char* button)
    {
        d.findChild<QPushButton*>(QLatin1String(button))->click();
    }

private slots:
    void cleanup()
    {
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        random_.reset();
        clock_.reset();
        area_.reset();
        seen_.clear();
        faults_.clear();
    }

    // The large windows take up to 1024 x 768: they are chosen only where that fits.
    void rule_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QString>("mode");
        QTest::newRow("1024x768") << QSize(1024, 768) << "1024";
        QTest::newRow("800x600") << QSize(800, 600) << "800";
        QTest::newRow("1920x1080 at 150%") << QSize(1280, 720) << "800";
        QTest::newRow("1024x768 at 125%") << QSize(819, 614) << "800";
        QTest::newRow("1366x768 with a panel") << QSize(1366, 736) << "800";
        QTest::newRow("2560x1440") << QSize(2560, 1440) << "1024";
        QTest::newRow("1920x1080 with a panel") << QSize(1920, 1048) << "1024";
        QTest::newRow("a pixel too narrow") << QSize(1023, 900) << "800";
        QTest::newRow("a pixel too low") << QSize(1600, 767) << "800";
        QTest::newRow("portrait") << QSize(768, 1024) << "800";
    }
    void rule()
    {
        QFETCH(QSize, available);
        QFETCH(QString, mode);
        QCOMPARE(ScreenModeFor(available), mode);
    }

    // The program started on a screen with this much room: the arrangement follows the rule, the
    // start page fills the room, and every window opened from it lies whole inside it.
    void windowsInside_data()
    {
        QTest::addColumn<QRect>("room");
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768);
        QTest::newRow("800x600") << QRect(0, 0, 800, 600);
        QTest::newRow("1920x1080 at 150%") << QRect(0, 0, 1280, 720);
        QTest::newRow("1024x768 at 125%") << QRect(0, 0, 819, 614);
        QTest::newRow("1366x768 with a panel") << QRect(0, 32, 1366, 736);
        QTest::newRow("2560x1440") << QRect(0, 0, 2560, 1440);
        QTest::newRow("1024x768 at 125% with a panel") << QRect(0, 32, 819, 582);
        QTest::newRow("800x600 with a panel") << QRect(0, 32, 800, 568);
        QTest::newRow("800x600 with a side panel") << QRect(48, 0, 752, 600);
    }
    void windowsInside()
    {
        QFETCH(QRect, room);
        room_ = room;
        area_ = std::make_unique<FakeScreenArea>(room);
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(15, 0)));
        random_ = std::make_unique<ScriptedRandom>(11);
        bank_ = std::make_unique<TempBank>(QStringLiteral("sample.mdb"));
        bank_->installPictures();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));

        QCOMPARE(ScreenMode, ScreenModeFor(room.size()));
        QCOMPARE(FrmStart->geometry(), room);
        inspect(*FrmStart);

        // The catalog, chapter practice and what they open.
        expect(
            [this](QDialog& catalog) {
                DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("310102"));
                expect(
                    [this](QDialog& practice) {
                        expect(); // notes
                        click(practice, "BtnNotes");
                        expect(); // editing the question
                        click(practice, "BtnEdit");
                        expect(); // settings
                        click(practice, "BtnSettings");
                    },
                    "BtnClose");
                click(catalog, "SpeedButton1");
                expect([this](QDialog& entry) {
                    expect(); // the law-article picker
                    click(entry, "BtnAddFg");
                    expect(); // the entry help
                    click(entry, "SpeedButton2");
                });
                click(catalog, "SpeedButton5");
                expect(); // the chapter's guidance
                click(catalog, "SpeedButton7");
            },
            "SpeedButton6");
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("lx"), QString());

        // A mock paper, with its notes; closing it unanswered hands it in.
        expect(
            [this](QDialog& exam) {
                expect();
                click(exam, "epEfTrBtn5");
            },
            "epEfTrBtn7");
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("mnks"), QString());

        for (const char* word : {"cj", "tj", "szks", "ksdg", "szjh", "sj", "about", "music", "sztime"}) {
            expect();
            FrmStart->ShockwaveFlash1FSCommand(QLatin1String(word), QString());
        }
        // The study log, in both of its views.
        expect([this](QDialog& log) {
            click(log, "BtnCalendar");
            inspect(log);
        });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("rz"), QString());

        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join(u'\n')));
        QCOMPARE(dialogs_->unanswered(), 0);
        const QStringList windows{
            QStringLiteral("TFrmkmmc"),      QStringLiteral("TFrmLxxt"),   QStringLiteral("TFrmBj"),
            QStringLiteral("TfrmTedit"),     QStringLiteral("TFrmConfig"), QStringLiteral("TFrmInPut"),
            QStringLiteral("TFrmSelectFG"),  QStringLiteral("TFrmJx"),     QStringLiteral("TFrmExam"),
            QStringLiteral("TFrmCheck"),     QStringLiteral("Tfrmchart"),  QStringLiteral("TFrmEset"),
            QStringLiteral("TfrmLawsFaGui"), QStringLiteral("TFrmplan"),   QStringLiteral("Tfrmstxz"),
            QStringLiteral("TFrmAbout"),     QStringLiteral("TFrmRz")};
        for (const QString& w : windows)
            QVERIFY2(seen_.contains(w),
                     qPrintable(w + QStringLiteral(" was not opened; seen: ") + seen_.join(u' ')));
    }
};

QTEST_MAIN(TestScreen)
#include "tst_screen.moc"
