#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl+C) turn into a Qt signal
// delivered in the event loop, so that the run ends the ordinary way: the
// main window closes, pending work is committed, the connection detached.
// Install it after the first database attachment: the embedded engine sets
// handlers of its own that would otherwise swallow these signals.

#include <QObject>

class QSocketNotifier;

namespace vexa::app {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vexa::app
