/*
 * Gives each admin test its own database, built by makeDatabase(false) in the constructor, plus
 * helpers that write users, the Ust3 setting, themes (grpname rows) and tables (tblname rows) into
 * it and read a user back. Each helper opens a new UserStore or SettingsStore over the same db()
 * per call, so later steps of a test see what earlier ones wrote.
 */
#pragma once
// A fresh database with the users, themes and tables a test names.

#include "admin/Password.h"
#include "admin/Rights.h"
#include "admin/UserStore.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace vexa::test {

class AdminFixture : public ::testing::Test {
protected:
    AdminFixture()
        : t_(makeDatabase(false))
    {
    }

    db::Database& db() { return *t_.db; }

    // A user with the password hashed; returns its AUTOINC.
    int addUser(const QString& name, const QString& password, bool administrator = false, bool viewAll = true,
                bool editAll = true, const QString& editList = QString(), const QString& viewList = QString())
    {
        admin::UserRecord u;
        u.name = name;
        u.passwordHash = admin::hashPassword(password);
        u.administrator = administrator;
        u.viewAll = viewAll;
        u.editAll = editAll;
        u.editList = editList;
        u.viewList = viewList;
        // save returns the AUTOINC of the stored row; tests keep it and pass it to user() to read
        // the record again after a change.
        return admin::UserStore(db()).save(u);
    }

    void setUst3(const QString& value) { db::SettingsStore(db()).setNow(db::key::Ust3, value); }

    void addTheme(const QString& code, const QString& name)
    {
        db().execute(QStringLiteral("insert into grpname (a, b) values (?, ?)"), {code, name});
    }
    void addTable(const QString& theme, const QString& ntbl, const QString& title)
    {
        db().execute(QStringLiteral("insert into tblname (tblname, ntbl, b) values (?, ?, ?)"), {theme, ntbl, title});
    }

    // The id must exist: value() is taken without a check.
    admin::UserRecord user(int id) { return admin::UserStore(db()).byId(id).value(); }

private:
    TempDatabase t_;
};

} // namespace vexa::test
