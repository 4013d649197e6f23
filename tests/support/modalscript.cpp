#include "modalscript.h"

#include "platform/desktop/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>

ModalScript::ModalScript(int timeoutMs) : timeoutMs_(timeoutMs)
{
    // Real loops: whatever answered dialogs before is switched off.
    desktop::setModalHandler({});
    desktop::setMessageHandler({});
    desktop::setFileHandler({});
    // A quit requested earlier in the process (the last window of an earlier test closing, an
    // ended program) makes every modal loop return at once; running the application's own loop
    // briefly starts from a clean state.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, &ModalScript::poll);
    poll_.start();
    idle_.start();
}

ModalScript::~ModalScript() = default;

ModalScript& ModalScript::step(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act)
{
    steps_.push_back({std::move(matches), std::move(act)});
    return *this;
}

ModalScript& ModalScript::answerMessage(QMessageBox::StandardButton button)
{
    return step([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                [this, button](QWidget* w) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    log << QStringLiteral("message:") + box->text();
                    if (QAbstractButton* b = box->button(button)) b->click();
                });
}

void ModalScript::poll()
{
    QWidget* top = QApplication::activeModalWidget();
    // A window whose step is still acting (waiting, or inside a window it opened) is not
    // acted on again until that step has finished.
    const bool busy = acting_.contains(top);
    if (!busy && !steps_.empty() && top && top->isVisible() && steps_.front().matches(top)) {
        Step s = std::move(steps_.front());
        steps_.pop_front();
        idle_.restart();
        log << QString::fromLatin1(top->metaObject()->className());
        // Acts from the event loop, not from this timer: an action may open a window whose loop
        // must see further polls.
        QPointer<QWidget> target = top;
        QMetaObject::invokeMethod(
            this,
            [this, target, act = std::move(s.act)] {
                if (!target) return;
                acting_.append(target.data());
                act(target);
                acting_.removeOne(target.data());
            },
            Qt::QueuedConnection);
        return;
    }
    if (idle_.elapsed() > timeoutMs_ && top) {
        timedOut_ = true;
        log << QStringLiteral("timed out at ") + QString::fromLatin1(top->metaObject()->className());
        if (auto* d = qobject_cast<QDialog*>(top))
            d->done(0);
        else
            top->close();
    }
}
