#pragma once
// The data module: owns the one database connection (and with it the one
// transaction) for the whole run. Created at start-up; start() locates the
// database through vexa.ini and connects. The "connected" flag is set only
// at the very end of a successful connection, after the structure upgrade,
// the content update and the opening of the shared datasets.
//
// Later subsystems plug into the connect sequence through hooks:
//   structure upgrade (may ask to stop: the program then ends),
//   content update of shipped files, opening / closing of shared datasets,
//   login (accepts by default).

#include "app/ConnectionConfig.h"
#include "db/Database.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vexa::app {

class DatabaseSession : public QObject {
    Q_OBJECT
public:
    using Connector = std::function<std::unique_ptr<db::Database>(const db::ConnectionParams&)>;
    // Returns false to stop: the connection is then not completed.
    using StructureUpgradeHook = std::function<bool(db::Database&)>;
    using DatabaseHook = std::function<void(db::Database&)>;

    DatabaseSession(const QString& programFolder, Prompter& prompter, QObject* parent = nullptr);
    ~DatabaseSession() override;

    // Creation of the data module: locate, then connect. Returns false when
    // the program must end (no database found, the upgrade stopped). Errors
    // of the connection are thrown (DbError, IniError); the flag stays clear.
    bool start();

    // Connect (again): closes the current connection, reads the password,
    // connects to folder + "vexa.gdb", runs the upgrade, the content update
    // and opens the shared datasets. Returns false when the upgrade stopped.
    bool connectDatabase();
    // Closes the shared datasets (the connection stays).
    void disconnectDatabase();
    // The run ends where it stands: what is not committed is rolled back and
    // the database detached (unlike the end of an ordinary run, which commits).
    void abandon();

    // Menu command "Путь к базе данных": returns true when another file was
    // chosen and the connection rebuilt (then databasePathChanged() is emitted).
    bool choosePath();

    bool isConnected() const { return connected_; }
    bool terminateRequested() const { return terminate_; }
    // The connection; throws std::logic_error when there is none.
    db::Database& database();
    db::Database* databaseIfOpen() { return db_.get(); }
    const QString& databaseFolder() const { return folder_; }
    QString databaseName() const { return folder_ + DatabaseFileName; }
    ConnectionConfig& config() { return config_; }

    // Hooks of the connect sequence.
    void setStructureUpgrade(StructureUpgradeHook hook) { upgrade_ = std::move(hook); }
    void setContentUpdate(DatabaseHook hook) { contentUpdate_ = std::move(hook); }
    void setOpenDatasets(DatabaseHook hook) { openDatasets_ = std::move(hook); }
    void setCloseDatasets(std::function<void()> hook) { closeDatasets_ = std::move(hook); }
    // How a connection is made (tests may watch the parameters).
    void setConnector(Connector connector) { connector_ = std::move(connector); }

    // Login of the working run; the hook returns whether the user was accepted.
    void setLoginHook(std::function<bool()> hook) { login_ = std::move(hook); }
    bool runLogin();
    bool loginAccepted() const { return loginAccepted_; }

signals:
    void connectedChanged(bool connected);
    // Another database file was chosen: the main window reinitializes.
    void databasePathChanged();
    // The program must end (the structure upgrade stopped).
    void quitRequested();

private:
    void setConnected(bool connected);
    void closeConnection();

    QString programFolder_;
    Prompter& prompter_;
    ConnectionConfig config_;
    QString folder_;
    std::unique_ptr<db::Database> db_;
    bool connected_ = false;
    bool terminate_ = false;
    bool datasetsOpen_ = false;
    bool loginAccepted_ = false;

    Connector connector_;
    StructureUpgradeHook upgrade_;
    DatabaseHook contentUpdate_;
    DatabaseHook openDatasets_;
    std::function<void()> closeDatasets_;
    std::function<bool()> login_;
};

} // namespace vexa::app
