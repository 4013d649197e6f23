/*
 * Installs test doubles into the program's platform and desktop hooks for as long as each object
 * lives. Each constructor installs a source or handler, and each destructor installs an empty one.
 * Several lambdas capture this, so an object must stay at its address while installed.
 * ScriptedDialogs serves queued answers first in, first out and records every request.
 */
#include "fakes.h"

#include "platform/desktop/modal.h"
#include "platform/desktop/printing.h"
#include "platform/desktop/window.h"
#include "platform/system/clock.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

FakeClock::FakeClock(QDateTime start) : now_(std::move(start))
{
    // Both sources read now_ and steady_ through this when called, so later set() and advance()
    // calls change what the program sees.
    platform::setClockSource({[this] { return now_; }, [this] { return steady_; }});
}

FakeClock::~FakeClock()
{
    platform::setClockSource({});
}

// steady_ starts at 0 and only advance() moves it. For example, advance(1500) twice gives 3000 ms,
// while set() never touches it.
void FakeClock::advance(qint64 ms)
{
    now_ = now_.addMSecs(ms);
    steady_ += ms;
}

ScriptedRandom::ScriptedRandom(quint32 seed)
{
    auto gen = std::make_shared<QRandomGenerator>(seed);
    // bounded(n) yields 0 to n-1, so the +1 makes high inclusive. Low 1 and high 6 give
    // bounded(6), 0 to 5, which becomes 1 to 6.
    platform::setRandomSource(
        [gen](int low, int high) { return low + int(gen->bounded(quint32(high - low) + 1u)); });
}

ScriptedRandom::ScriptedRandom(std::vector<int> values)
{
    auto list = std::make_shared<std::vector<int>>(std::move(values));
    auto next = std::make_shared<size_t>(0);
    // Values cycle by index modulo size and are clamped to the range. For example, {5,9} drawn in
    // [1,6] gives 5, 6, 5, 6. An empty list always returns low.
    platform::setRandomSource([list, next](int low, int high) {
        if (list->empty()) return low;
        const int v = (*list)[(*next)++ % list->size()];
        return std::clamp(v, low, high);
    });
}

ScriptedRandom::~ScriptedRandom()
{
    platform::setRandomSource({});
}

ScriptedDialogs::ScriptedDialogs()
{
    // Every request is recorded before any answer is chosen, so unanswered ones appear in
    // messages() too.
    desktop::setMessageHandler([this](const desktop::MessageRequest& r) {
        messages_.push_back({r.title, r.text, r.icon, r.defaultButton});
        if (messageAnswers_.empty()) {
            ++unanswered_;
            return QMessageBox::Ok;
        }
        const auto b = messageAnswers_.front();
        messageAnswers_.pop_front();
        return b;
    });
    desktop::setModalHandler([this](QDialog& d) {
        dialogTitles_ << d.windowTitle();
        if (dialogAnswers_.empty()) {
            ++unanswered_;
            return int(QDialog::Rejected);
        }
        // The handler is moved out and popped before it runs. A dialog it opens in turn therefore
        // takes the next queued answer.
        auto h = std::move(dialogAnswers_.front());
        dialogAnswers_.pop_front();
        return h(d);
    });
    desktop::setFileHandler([this](const desktop::FileRequest& r) {
        fileRequests_.push_back(r);
        if (fileAnswers_.empty()) {
            ++unanswered_;
            return desktop::FileChoice();
        }
        const desktop::FileChoice c = fileAnswers_.front();
        fileAnswers_.pop_front();
        return c;
    });
}

QStringList ScriptedDialogs::fileFilters() const
{
    QStringList filters;
    for (const desktop::FileRequest& r : fileRequests_)
        filters << r.filter;
    return filters;
}

ScriptedDialogs::~ScriptedDialogs()
{
    desktop::setMessageHandler({});
    desktop::setModalHandler({});
    desktop::setFileHandler({});
}

ScriptedPrinter::ScriptedPrinter()
{
    // Simulates a machine without printers, yet each request is still counted.
    desktop::setPrinterHandler([this]() -> std::unique_ptr<QPrinter> {
        ++asked_;
        return nullptr;
    });
}

ScriptedPrinter::ScriptedPrinter(const QString& pdfPath)
{
    desktop::setPrinterHandler([this, pdfPath]() -> std::unique_ptr<QPrinter> {
        ++asked_;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
        return printer;
    });
}

ScriptedPrinter::~ScriptedPrinter()
{
    desktop::setPrinterHandler({});
}

FakeScreenArea::FakeScreenArea(const QRect& area)
{
    desktop::setAvailableArea(area);
}

FakeScreenArea::~FakeScreenArea()
{
    desktop::setAvailableArea({});
}

// The member initializers read HOME and XDG_CONFIG_HOME when Saved is built, which happens before
// FakeHome's constructor overwrites them. hadConfig tells an unset variable from an empty one.
struct FakeHome::Saved {
    QTemporaryDir dir;
    QByteArray home = qgetenv("HOME");
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
};

FakeHome::FakeHome(bool withDocuments) : saved_(std::make_unique<Saved>())
{
    qputenv("HOME", QFile::encodeName(saved_->dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(saved_->dir.path() + QStringLiteral("/.config")));
    if (withDocuments) QDir().mkpath(documents());
}

// Restores the environment first. saved_ is destroyed afterwards, and its QTemporaryDir then
// removes the folder.
FakeHome::~FakeHome()
{
    qputenv("HOME", saved_->home);
    if (saved_->hadConfig)
        qputenv("XDG_CONFIG_HOME", saved_->config);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString FakeHome::path() const
{
    return saved_->dir.path();
}
