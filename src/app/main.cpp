// Program entry of Prepdesk.
#include "platform/desktop/modal.h"
#include "platform/desktop/singleinstance.h"
#include "shell/startup.h"
#include "shell/windowkit.h"

#include <QApplication>

namespace {

// The program's general error report: a failure that no window handled is shown to the
// learner in the program's words, and the program goes on instead of ending.
class PrepdeskApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ReportFailure(QString::fromUtf8(e.what()));
        } catch (...) {
            ReportFailure(QString());
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    PrepdeskApplication app(argc, argv);
    GuardFreshWindows();
    desktop::SingleInstance single(QStringLiteral("Orvanta"));
    if (!StartProgram(&single)) return 0;
    const int rc = app.exec();
    StopProgram();
    return rc;
}
