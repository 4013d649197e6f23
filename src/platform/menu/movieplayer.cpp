/*
 * Hosts a QML movie in a widget and relays its fscommand calls as the FSCommand signal. The
 * constructor exposes the widget to the script engine and defines a global fscommand function that
 * forwards to it; an application-wide event filter recomputes whether another window covers the
 * movie and passes that to the root item's covered property when it has one.
 */
#include "movieplayer.h"

#include <QApplication>
#include <QFileInfo>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>

namespace menu {

MoviePlayer::MoviePlayer(QWidget* parent) : QQuickWidget(parent)
{
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setClearColor(Qt::white);
    // The movie calls fscommand(word, arg) as a plain function.
    QJSValue self = engine()->newQObject(this);
    // Keeps the script engine from deleting the widget when its script wrapper is collected.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    engine()->globalObject().setProperty(QStringLiteral("__player"), self);
    // Both arguments become strings and a missing arg an empty one, so fscommand('quit') emits
    // ("quit", "").
    QJSValue fn =
        engine()->evaluate(QStringLiteral("(function (word, arg) { __player.fscommand(String(word), arg === "
                                          "undefined ? '' : String(arg)); })"));
    engine()->globalObject().setProperty(QStringLiteral("fscommand"), fn);
    // Windows coming and going anywhere in the program decide whether the movie is covered.
    qApp->installEventFilter(this);
}

bool MoviePlayer::eventFilter(QObject* watched, QEvent* event)
{
    // Only top-level show and hide events change which windows can cover the movie.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        updateCovered();
    return QQuickWidget::eventFilter(watched, event);
}

void MoviePlayer::updateCovered()
{
    const QWidget* own = window();
    bool covered = false;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        // The movie's own window and hidden or minimised ones never cover it.
        if (w == own || !w->isVisible() || w->isMinimized()) continue;
        // Windows and dialogs; not pop-up lists, tool tips or the small notices of the program.
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet) covered = true;
    }
    covered_ = covered;
    // Roots without a covered property are left alone.
    if (QQuickItem* root = rootObject(); root && root->metaObject()->indexOfProperty("covered") >= 0)
        root->setProperty("covered", covered_);
}

bool MoviePlayer::setMovie(const QString& path)
{
    movie_ = path;
    // The path is kept even when missing, so movie_ names the last request.
    if (!QFileInfo::exists(path)) return false;
    setSource(QUrl::fromLocalFile(path));
    updateCovered();
    // Any status other than Ready, including Error, gives false.
    return status() == QQuickWidget::Ready;
}

void MoviePlayer::fscommand(const QString& command, const QString& args)
{
    emit FSCommand(command, args);
}

void chooseRenderer()
{
    // A backend chosen through the environment is respected; the graphics API must be set before
    // the first Quick window is made.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool isMovieRuntimeInstalled()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Compiling and creating a minimal item checks that QtQuick can be imported and instantiated;
    // the item is deleted on return.
    component.setData("import QtQuick\nItem {}\n", QUrl());
    if (!component.isReady()) return false;
    std::unique_ptr<QObject> item(component.create());
    return item != nullptr;
}

} // namespace menu
