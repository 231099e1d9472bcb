/*
 * Creates the settings first, because loading the lookup sets reads its startup newLpuB flag, then
 * loads lookups and periods; close flushes the settings and resets all three.
 */
#include "workspace/SharedData.h"

namespace vexa::workspace {

void SharedData::open(db::Database& db)
{
    settings_ = std::make_unique<db::SettingsStore>(db);
    lookups_.load(db, settings_->startup().newLpuB);
    periods_.load(db);
}

void SharedData::close()
{
    if (settings_)
        settings_->flush();
    settings_.reset();
    lookups_ = db::LookupSets();
    periods_ = workspace::PeriodTable();
}

} // namespace vexa::workspace
