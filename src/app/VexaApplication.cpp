/*
 * Routes every exception that escapes an event handler to one handler. That handler picks a
 * prompter, a connection probe and a log folder, reports the error, and ends the process when the
 * report asks for it. The setters can replace each piece; by default the process ends through
 * std::_Exit.
 */
#include "app/VexaApplication.h"

#include "common/Clock.h"
#include "common/Locale.h"
#include "db/ErrorReport.h"
#include "common/ProgramFolder.h"
#include "common/WidgetPrompter.h"

#include <cstdlib>

namespace vexa::app {

VexaApplication::VexaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // std::_Exit ends the process at once, without destructors or atexit handlers.
    terminate_ = [] { std::_Exit(EXIT_FAILURE); };
    installQtTranslation(); // the standard buttons and file dialogs in Russian
}

VexaApplication::~VexaApplication() = default;

VexaApplication* VexaApplication::instance()
{
    return qobject_cast<VexaApplication*>(QCoreApplication::instance());
}

bool VexaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleError(std::current_exception());
    }
    // After a caught exception the event counts as not handled.
    return false;
}

void VexaApplication::handleError(std::exception_ptr error)
{
    WidgetPrompter windows;
    // Without a set prompter, the boxes go through a local WidgetPrompter.
    Prompter& prompter = prompter_ ? *prompter_ : static_cast<Prompter&>(windows);
    const SystemClock clock;
    // No probe set means the database counts as not connected.
    const bool connected = connected_ && connected_();
    const QString folder = logFolder_.isEmpty() ? programFolder() : logFolder_;
    bool mustEnd = false;
    try {
        mustEnd = reportError(error, prompter, folder, connected, clock);
    } catch (...) {
        // The handler itself must not throw back into the event loop.
    }
    if (mustEnd && terminate_)
        terminate_();
}

} // namespace vexa::app
