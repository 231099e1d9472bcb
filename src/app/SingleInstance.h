#pragma once
// One running program per user: a lock file and a local socket in the
// user's runtime folder. The first start holds the lock and listens; a
// later start finds the lock held, tells the first to come forward and ends
// without touching anything.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace vexa::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket live (the runtime folder when empty).
    explicit SingleInstance(const QString& folder = QString(), const QString& name = QStringLiteral("vexa-TfMain"),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True: this is the first instance. False: another one runs and was asked
    // to come forward.
    bool acquire();

signals:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    QString socketPath() const;
    bool notifyRunning() const;

    QString folder_;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace vexa::app
