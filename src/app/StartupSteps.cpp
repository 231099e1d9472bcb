/*
 * Gives the database session its per-connection steps as callbacks. prompter and wait are captured
 * by reference, so both must outlive the session's use of them; the folder is copied.
 */
#include "app/StartupSteps.h"

#include "workspace/SharedData.h"
#include "app/DatabaseSession.h"
#include "common/BusyCursor.h"
#include "db/Settings.h"
#include "db/StructureUpgrade.h"

namespace vexa::app {

void installStartupSteps(DatabaseSession& dm, SharedData& shared, Prompter& prompter, Progress& wait, const QString& folder,
                         db::ContentUpdateHooks contentHooks)
{
    dm.setStructureUpgrade([&prompter, &wait, folder](db::Database& db) {
        BusyCursor busy;
        db::SettingsStore settings(db);
        const auto result = db::StructureUpgrade(db, settings, prompter, wait, folder).run();
        // A refused or failed upgrade returns false to the session and skips the fixups, which run
        // only after an upgrade that went through.
        if (result == db::UpgradeResult::Refused || result == db::UpgradeResult::Failed)
            return false;
        db::ensureStructureFixups(db);
        return true;
    });
    dm.setContentUpdate([&prompter, &wait, folder, contentHooks](db::Database&) {
        BusyCursor busy;
        db::ContentUpdate(folder, prompter, wait, contentHooks).run();
    });
    dm.setOpenDatasets([&shared](db::Database& db) { shared.open(db); });
    dm.setCloseDatasets([&shared] { shared.close(); });
}

} // namespace vexa::app
