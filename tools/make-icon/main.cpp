// make-icon: paints the program's icon (an open book with a tick on a teal tile, in the colours
// of the program's style sheet) as PNG files of the sizes a desktop icon theme expects.
//   make-icon <out folder> <size>...   writes <out folder>/<size>/prepdesk.png for each size
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

// Drawn on a 256-unit square, scaled to the size asked for.
QImage paintIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // The tile.
    QLinearGradient tile(0, 16, 0, 240);
    tile.setColorAt(0, QColor(0x2f, 0x8f, 0xb0));
    tile.setColorAt(1, QColor(0x0f, 0x5e, 0x6e));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(12, 12, 232, 232), 48, 48);

    // The open book: two pages bowed towards the spine, with a shadow beneath.
    const auto page = [](qreal outer, qreal spine) {
        QPainterPath path;
        path.moveTo(spine, 84);
        path.cubicTo((outer + spine) / 2, 62, outer, 66, outer, 72);
        path.lineTo(outer, 188);
        path.cubicTo(outer, 182, (outer + spine) / 2, 178, spine, 200);
        path.closeSubpath();
        return path;
    };
    p.setBrush(QColor(0x08, 0x3c, 0x47, 110));
    p.drawPath(page(40, 128).translated(0, 8));
    p.drawPath(page(216, 128).translated(0, 8));
    p.setBrush(QColor(0xee, 0xf6, 0xf8));
    p.drawPath(page(40, 128));
    p.setBrush(Qt::white);
    p.drawPath(page(216, 128));

    // Lines of text on the left page, drawn only where they stay visible.
    if (size >= 32) {
        p.setPen(QPen(QColor(0x8f, 0xb3, 0xbd), 7, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            const qreal y = 100 + i * 22;
            p.drawLine(QPointF(60, y - 4), QPointF(110, y + 2));
        }
    }

    // The tick on the right page.
    QPainterPath tick;
    tick.moveTo(146, 132);
    tick.lineTo(166, 154);
    tick.lineTo(202, 104);
    p.setPen(
        QPen(QColor(0xf0, 0xa8, 0x20), size >= 32 ? 16 : 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-icon <out folder> <size>...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make-icon: size %s is out of range\n", argv[i]);
            return 2;
        }
        const QString folder = QString::number(size);
        if (!out.mkpath(folder) ||
            !paintIcon(size).save(out.filePath(folder + QStringLiteral("/prepdesk.png")))) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(out.filePath(folder)));
            return 1;
        }
    }
    return 0;
}
