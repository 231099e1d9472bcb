#pragma once
// A fresh demo database with the main window's shared datasets and a grid
// model on it, the prompter scripted, every right granted and the data
// shown for the default territory only (LPUyn "1").

#include "admin/Rights.h"
#include "common/ScriptedPrompter.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "support/TestDatabase.h"
#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"
#include "workspace/TableModel.h"

#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

class WorkspaceFixture : public ::testing::Test {
protected:
    WorkspaceFixture()
        : t_(makeDatabase(true))
        , settings_(*t_.db)
    {
        lookups_.load(*t_.db);
        periods_.load(*t_.db);
        catalog_.load(*t_.db);
        session_.logIn(admin::Rights::passwordSystemOff());
        // Most tests look at the default territory's rows only.
        settings_.setNow(db::key::LPUyn, QStringLiteral("1"));
        model_ = std::make_unique<workspace::TableModel>(
            workspace::TableModel::Services{*t_.db, settings_, lookups_, periods_, prompter_, session_});
        model_->setDecimalPoint(QStringLiteral("."));
    }

    db::Database& db() { return *t_.db; }
    workspace::TableModel& model() { return *model_; }

    // Loads a table of the demo for a period entry and year.
    void load(int ntbl, const QString& entry, int year, bool periodOnly = true)
    {
        const workspace::TableInfo* t = catalog_.table(ntbl);
        ASSERT_NE(t, nullptr) << ntbl;
        model_->loadTable(*t, *catalog_.themeOf(*t), {entry, year, periodOnly});
    }

    int column(const char* eng) const { return model_->layout().columnOf(QString::fromLatin1(eng)); }
    QModelIndex cell(int row, const char* eng) const { return model_->index(row, column(eng)); }
    QString shown(int row, const char* eng) const { return model_->data(cell(row, eng)).toString(); }
    // The row whose ROW is the code (multi-row tables), -1 when absent.
    int rowOf(const QString& code) const
    {
        const int c = model_->layout().columnOf(QStringLiteral("row_A"));
        for (int r = 0; r < model_->rowCount(); ++r)
            if (model_->data(model_->index(r, c), workspace::TableModel::LookupCodeRole).toString() == code)
                return r;
        return -1;
    }

    std::int64_t count(const QString& where, const db::Params& params = {})
    {
        return db().scalarInt(QStringLiteral("select count(*) from tbl where ") + where, params);
    }
    db::Value stored(const QString& column, const QString& where, const db::Params& params = {})
    {
        return db().scalar(QStringLiteral("select ") + column + QStringLiteral(" from tbl where ") + where, params);
    }

    // A user of the password system with the given table rights.
    void restrictRights(bool viewAll, const QString& viewList, bool editAll, const QString& editList)
    {
        admin::UserRecord u;
        u.name = QStringLiteral("user");
        u.viewAll = viewAll;
        u.viewList = viewList;
        u.editAll = editAll;
        u.editList = editList;
        session_.logIn(admin::Rights::ofUser(u));
    }

    TempDatabase t_;
    db::SettingsStore settings_;
    db::LookupSets lookups_;
    workspace::PeriodTable periods_;
    workspace::TableCatalog catalog_;
    ScriptedPrompter prompter_;
    admin::Session session_;
    std::unique_ptr<workspace::TableModel> model_;
};

} // namespace vexa::test
