// The menu movie surface: plays a QML movie that sends command words through fscommand(word, arg).
#pragma once

#include <QQuickWidget>

namespace menu {

class MoviePlayer : public QQuickWidget {
    Q_OBJECT
public:
    explicit MoviePlayer(QWidget* parent = nullptr);
    // Loads the movie from a file and starts it; false when it cannot be loaded.
    bool setMovie(const QString& path);
    QString movie() const { return movie_; }

    // Called by the movie's buttons.
    Q_INVOKABLE void fscommand(const QString& command, const QString& args = {});

    // Whether another window of the program is open over the movie's window (a menu window, a
    // message). The movie's root item gets it as its property "covered", when it has one, so
    // that it can hide what the edge of such a window would cut through.
    bool covered() const { return covered_; }

signals:
    // A command word from the movie, with its argument.
    void FSCommand(const QString& command, const QString& args);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCovered();

    QString movie_;
    bool covered_ = false;
};

// True when the QML runtime with QtQuick can load a movie on this machine.
bool isMovieRuntimeInstalled();

// Chooses how movies are drawn, before the first one is made: Qt Quick's software renderer,
// unless QT_QUICK_BACKEND names another. The menu is flat 2D; drawn in software it shows
// sooner and takes far less memory than through OpenGL, which on a machine without a GPU is
// emulated in software anyway.
void chooseRenderer();

} // namespace menu
