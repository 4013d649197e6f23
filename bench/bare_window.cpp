// The floor for start-up: a bare Qt window, timed to its first painted frame in the same way
// as the program's menu (PREPDESK_STARTUP_PROBE names the file that receives the time).
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (written_) return;
        written_ = true;
        QTimer::singleShot(0, [] {
            QFile f(qEnvironmentVariable("PREPDESK_STARTUP_PROBE"));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
        });
    }

private:
    bool written_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window w;
    w.resize(1024, 768);
    w.show();
    return app.exec();
}
