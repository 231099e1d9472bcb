/*
 * Turns SIGTERM, SIGINT and SIGHUP into the requested signal through a pipe. The handler writes
 * one byte; a notifier on the read end wakes the running event loop, which drains the pipe and
 * emits. connectTermination then chooses between a normal close and an immediate exit.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vexa::app {

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // A write to the non-blocking pipe never stalls the handler; if the pipe is full the byte is
    // lost, but a wake-up is then already pending.
    [[maybe_unused]] const auto n = ::write(pipeFds[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        emit requested();
    });
    arm();
}

void TerminationSignals::arm()
{
    if (!notifier_)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void connectTermination(TerminationSignals& source, TerminationActions actions)
{
    if (!actions.end)
        actions.end = [](int status) { std::_Exit(status); };
    QObject::connect(&source, &TerminationSignals::requested, &source, [actions = std::move(actions)] {
        const bool modal = actions.modalOpen && actions.modalOpen();
        // The window is closed only when no modal box is open; if that close goes through, the run
        // ends as after "Выход". Otherwise the work is abandoned and the process ends with status
        // 0, by default through _Exit, which skips exit handlers and static destructors.
        if (!modal && actions.closeMainWindow && actions.closeMainWindow())
            return;
        if (actions.abandonWork) {
            try {
                actions.abandonWork();
            } catch (...) {
                // Ending matters more than a detach that failed.
            }
        }
        actions.end(0);
    });
}

} // namespace vexa::app
