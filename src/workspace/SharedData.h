#pragma once
// The shared datasets of the data module: the settings (NASTR), the lookup
// sets and the periods, opened once the connection is made and re-read when
// another database is chosen. Windows read them; nobody copies them.

#include "db/LookupSets.h"
#include "db/Settings.h"
#include "workspace/Periods.h"

#include <memory>

namespace vexa::workspace {

class SharedData {
public:
    void open(db::Database& db);
    void close();
    bool isOpen() const { return settings_ != nullptr; }

    db::SettingsStore& settings() { return *settings_; }
    db::LookupSets& lookups() { return lookups_; }
    workspace::PeriodTable& periods() { return periods_; }

private:
    std::unique_ptr<db::SettingsStore> settings_;
    db::LookupSets lookups_;
    workspace::PeriodTable periods_;
};

} // namespace vexa::workspace
