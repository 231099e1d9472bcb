// A termination signal (logout, a service manager) ends the run from the
// main loop and from inside a modal box alike.

#include "app/TerminationSignals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

using namespace vexa::app;

namespace {

struct Recorder {
    QStringList steps;
    bool mainWindowUp = true;

    TerminationActions actions()
    {
        return {[] { return QApplication::activeModalWidget() != nullptr; },
                [this] {
                    steps << "close";
                    return mainWindowUp;
                },
                [this] { steps << "abandon"; },
                [this](int status) {
                    steps << QStringLiteral("end %1").arg(status);
                    // The process would be gone here; the test lets the box go instead.
                    if (QWidget* modal = QApplication::activeModalWidget())
                        modal->hide();
                }};
    }
};

} // namespace

TEST(Termination, ABoxAtStartUpEndsTheRunWithTheWorkRolledBack)
{
    for (bool mainWindowUp : {false, true}) {
        SCOPED_TRACE(mainWindowUp ? "a modal box over the main window" : "a box of the start-up steps");
        TerminationSignals source;
        Recorder r;
        r.mainWindowUp = mainWindowUp;
        connectTermination(source, r.actions());
        QMessageBox box(QMessageBox::Information, "Обновление структуры", "Закройте другие программы.",
                        QMessageBox::Ok);
        QTimer::singleShot(50, [] { std::raise(SIGTERM); });
        QTimer::singleShot(10000, &box, [&box] { box.hide(); }); // a signal that never arrives fails, not hangs
        box.exec();
        EXPECT_EQ(r.steps, (QStringList{"abandon", "end 0"}));
    }
}

TEST(Termination, OutsideABoxTheMainWindowClosesTheOrdinaryWay)
{
    TerminationSignals source;
    source.arm(); // again, as after an attachment: still one request per signal
    Recorder r;
    connectTermination(source, r.actions());
    std::raise(SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (r.steps.isEmpty() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    EXPECT_EQ(r.steps, QStringList{"close"});

    // a main window that is not up yet: nothing ordinary to close
    r.steps.clear();
    r.mainWindowUp = false;
    std::raise(SIGTERM);
    waited.restart();
    while (r.steps.size() < 3 && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(r.steps, (QStringList{"close", "abandon", "end 0"}));
}
