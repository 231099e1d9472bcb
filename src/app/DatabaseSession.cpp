/*
 * Keeps the single database connection for the run. start locates the database through the
 * configuration and connects. connectDatabase rebuilds the connection and runs the registered
 * hooks in a fixed order, and choosePath moves the session to another database file. The connected
 * flag changes only through setConnected, which emits connectedChanged only on a real change, so
 * listeners see false during a rebuild and true only after every hook has finished. A refusing
 * structure upgrade sets terminate_ and makes start or choosePath emit quitRequested; connection
 * errors propagate as exceptions.
 */
#include "app/DatabaseSession.h"

#include "common/BusyCursor.h"

#include <QFileInfo>
#include <stdexcept>

namespace vexa::app {

DatabaseSession::DatabaseSession(const QString& programFolder, Prompter& prompter, QObject* parent)
    : QObject(parent), programFolder_(programFolder), prompter_(prompter), config_(programFolder, prompter)
{
    setObjectName(QStringLiteral("fDM"));
    // This is the default connector; setConnector replaces it, and connectDatabase calls whichever
    // one is set.
    connector_ = [](const db::ConnectionParams& params) { return db::Database::connect(params); };
}

DatabaseSession::~DatabaseSession()
{
    closeConnection();
}

db::Database& DatabaseSession::database()
{
    if (!db_)
        throw std::logic_error("TfDM::database(): no connection");
    return *db_;
}

void DatabaseSession::setConnected(bool connected)
{
    if (connected_ == connected)
        return;
    connected_ = connected;
    emit connectedChanged(connected);
}

bool DatabaseSession::start()
{
    BusyCursor busy;
    const Location loc = config_.locate();
    if (!loc.found) {
        terminate_ = true;
        return false;
    }
    folder_ = loc.folder;
    if (!connectDatabase()) {
        terminate_ = true;
        emit quitRequested();
        return false;
    }
    return true;
}

void DatabaseSession::disconnectDatabase()
{
    BusyCursor busy;
    if (datasetsOpen_ && closeDatasets_)
        closeDatasets_();
    datasetsOpen_ = false;
}

void DatabaseSession::closeConnection()
{
    disconnectDatabase();
    db_.reset(); // commits pending work and detaches
}

void DatabaseSession::abandon()
{
    setConnected(false);
    // Rolls back first, because the reset inside closeConnection would otherwise commit the
    // pending work.
    if (db_)
        db_->rollbackRetaining();
    closeConnection();
}

bool DatabaseSession::connectDatabase()
{
    BusyCursor busy;
    setConnected(false);
    // If the upgrade hook refuses, the new connection stays in db_, but datasetsOpen_ and the
    // connected flag stay clear.
    closeConnection();

    db::ConnectionParams params;
    params.user = DatabaseUser;
    params.password = config_.connectionPassword();
    params.database = databaseName();
    db_ = connector_(params);
    if (!db_)
        throw std::logic_error("TfDM: the connector gave no connection");

    // Structure upgrade of the database (NASTR "Version"); it may refuse to go on.
    if (upgrade_ && !upgrade_(*db_))
        return false;
    // Update of the shipped templates and comments.
    if (contentUpdate_)
        contentUpdate_(*db_);
    if (openDatasets_)
        openDatasets_(*db_);
    // Set even when no openDatasets hook exists, so disconnectDatabase later calls closeDatasets_
    // if one has been registered by then.
    datasetsOpen_ = true;

    setConnected(true);
    return true;
}

bool DatabaseSession::choosePath()
{
    const auto chosen = prompter_.openFile(config_.pathDialog(folder_));
    if (!chosen)
        return false;
    if (isNetworkShare(*chosen)) {
        prompter_.message(caption::Error, NetworkShareText, MessageIcon::Warning);
        return false;
    }
    // The datasets close before the ini file is rewritten. A rewrite error is shown only after
    // reconnecting, so a failed write still lets the session run on the new folder.
    disconnectDatabase();
    const QString folder = app::databaseFolder(QFileInfo(*chosen).absolutePath());
    QString fileError;
    try {
        config_.rewriteDbPath(folder);
    } catch (const IniError& e) {
        fileError = QString::fromUtf8(e.what()); // the new folder still serves this run
    }
    folder_ = folder;
    const bool upgraded = connectDatabase();
    if (!upgraded) {
        terminate_ = true;
        emit quitRequested();
    }
    emit databasePathChanged();
    if (!fileError.isEmpty())
        prompter_.message(caption::Error, fileError, MessageIcon::Warning);
    // Returns true even when the upgrade refused, because the path did change; callers learn of
    // the refusal through quitRequested.
    return true;
}

bool DatabaseSession::runLogin()
{
    loginAccepted_ = login_ ? login_() : true;
    return loginAccepted_;
}

} // namespace vexa::app
