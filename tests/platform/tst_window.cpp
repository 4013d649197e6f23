// Window placement within the room a screen leaves (sizes bounded by it, windows kept whole on
// it) and the pictures drawn sharp on screens that scale by two.
#include "platform/desktop/window.h"
#include "support/fakes.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString text(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Every picture of the program: the grid and sheet pictures in pic/, the dialog, control and
// about pictures compiled in from ui/.
QStringList pictures()
{
    QStringList all;
    const QDir pic(QStringLiteral(PREPDESK_SOURCE_DIR "/assets/pic"));
    for (const QString& f : pic.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.png")}, QDir::Files))
        if (!f.contains(u'@')) all << pic.filePath(f);
    const QDir ui(QStringLiteral(":/ui"));
    for (const QString& f : ui.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!f.contains(u'@')) all << QStringLiteral(":/ui/") + f;
    return all;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(ui); // the pictures compiled into the program's library
    }

    // A designed size within the room stays; a larger one is cut to the room, each side alone.
    void fittedSize_data()
    {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QSize>("designed");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("fits") << QRect(0, 0, 1024, 768) << QSize(1024, 768) << QSize(1024, 768);
        QTest::newRow("too high") << QRect(0, 32, 819, 582) << QSize(800, 600) << QSize(800, 582);
        QTest::newRow("too wide") << QRect(48, 0, 752, 600) << QSize(788, 570) << QSize(752, 570);
        QTest::newRow("both") << QRect(0, 0, 640, 480) << QSize(1024, 768) << QSize(640, 480);
        QTest::newRow("small window") << QRect(0, 32, 800, 568) << QSize(520, 360) << QSize(520, 360);
    }
    void fittedSize()
    {
        QFETCH(QRect, room);
        QFETCH(QSize, designed);
        QFETCH(QSize, fitted);
        FakeScreenArea area(room);
        QCOMPARE(desktop::availableArea(), room);
        QCOMPARE(desktop::fittedSize(designed), fitted);
    }

    // A window larger than the room (the screen changed after its size was chosen) shrinks to
    // the room when it is kept on the screen, fixed-size or not; one that fits only moves.
    void keptWhole_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("fixed size") << true;
        QTest::newRow("resizable") << false;
    }
    void keptWhole()
    {
        QFETCH(bool, fixed);
        const QRect room(20, 32, 780, 568);
        FakeScreenArea area(room);
        QDialog w;
        w.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        if (fixed) {
            w.setFixedSize(1024, 768);
        } else {
            w.setMinimumSize(900, 300);
            w.resize(1024, 768);
        }
        w.move(-50, 400);
        w.show();
        desktop::keepOnScreen(&w);
        QVERIFY2(room.contains(w.frameGeometry()), qPrintable(text(w.frameGeometry())));
        QCOMPARE(w.size(), QSize(780, 568));

        QDialog small;
        small.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        small.resize(300, 200);
        small.move(700, 0);
        small.show();
        desktop::keepOnScreen(&small);
        QCOMPARE(small.frameGeometry(), QRect(500, 32, 300, 200));
        desktop::centreOnScreen(&small);
        QCOMPARE(small.frameGeometry().center(), room.center());
    }

    // Every picture has a companion drawn at twice its size, which a screen scaling by two (or
    // by one and a half) gets: the same size on the screen, twice the pixels. A screen that does
    // not scale gets the picture itself.
    void sharpPictures_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList all = pictures();
        QVERIFY(all.size() >= 17);
        for (const QString& p : all)
            QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
    }
    void sharpPictures()
    {
        QFETCH(QString, path);
        QPixmap plain;
        QVERIFY(desktop::loadPicture(plain, path, 1.0));
        QCOMPARE(plain.devicePixelRatio(), 1.0);
        QCOMPARE(plain.size(), QImageReader(path).size());
        for (const double ratio : {2.0, 1.5}) {
            QPixmap sharp;
            QVERIFY(desktop::loadPicture(sharp, path, ratio));
            QCOMPARE(sharp.devicePixelRatio(), 2.0);
            QCOMPARE(sharp.size(), plain.size() * 2);
            QCOMPARE(sharp.deviceIndependentSize(), QSizeF(plain.size()));
        }
        // Drawn from the same artwork: scaled down, the companion looks like the picture.
        QPixmap sharp;
        desktop::loadPicture(sharp, path, 2.0);
        const QImage a = plain.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = sharp.toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 difference = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                              std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            }
        const double perChannel = double(difference) / (4.0 * a.width() * a.height());
        QVERIFY2(perChannel < 12.0, qPrintable(QString::number(perChannel)));
    }

    // A picture without a companion is drawn from itself on any screen; a missing one fails.
    void withoutCompanion()
    {
        QTemporaryDir dir;
        QImage image(10, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("single.png"));
        QVERIFY(image.save(path));
        QPixmap p;
        QVERIFY(desktop::loadPicture(p, path, 2.0));
        QCOMPARE(p.size(), QSize(10, 6));
        QCOMPARE(p.devicePixelRatio(), 1.0);
        QVERIFY(!desktop::loadPicture(p, dir.filePath(QStringLiteral("none.png")), 2.0));
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
