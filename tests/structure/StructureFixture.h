#pragma once
// The demo database with the grid's datasets (WorkspaceFixture), readers of
// the structure records a test compares, and a forced failure: a trigger
// that raises an exception on a chosen statement.

#include "db/Query.h"
#include "workspace/TableLayout.h"
#include "workspace/WorkspaceFixture.h"

#include <QCryptographicHash>

namespace vexa::test {

class StructureFixture : public WorkspaceFixture {
protected:
    // A digest of the structure and the data tables: "nothing changed"
    // compares two of them.
    QByteArray digest()
    {
        QByteArray all;
        for (const char* table : {"TBLNAME", "COLUMNS", "\"ROWS\"", "MOVE", "TBL", "SVOD"}) {
            db::Query q(db(), QStringLiteral("select * from %1 order by 1, 2, 3").arg(QLatin1String(table)));
            q.execute();
            while (q.next())
                for (int i = 0; i < q.columnCount(); ++i)
                    all += q.value(i).toString().toUtf8() + '|';
            all += '#';
        }
        return QCryptographicHash::hash(all, QCryptographicHash::Sha1);
    }

    std::int64_t countOf(const QString& sql, const db::Params& p = {}) { return db().scalarInt(sql, p); }

    // `event` "before insert", "before delete"...; `condition` limits it to
    // some records ("new.eng = 'N3'"); empty: every record.
    void failOn(const QString& table, const QString& event, const QString& condition = QString())
    {
        if (!exceptionMade_) {
            db().execute(QStringLiteral("create exception test_forced_failure 'forced failure'"));
            db().commitRetaining();
            exceptionMade_ = true;
        }
        const QString body = condition.isEmpty() ? QStringLiteral("exception test_forced_failure;")
                                                 : QStringLiteral("if (%1) then exception test_forced_failure;")
                                                       .arg(condition);
        db().execute(QStringLiteral("create trigger test_fail_%1 for %2 active %3 position 99 as begin %4 end")
                         .arg(++triggers_)
                         .arg(table, event, body));
        db().commitRetaining();
    }

    // The table's layout as the grid reads it for a year.
    workspace::TableLayout layoutOf(int ntbl, int year)
    {
        catalog_.load(db());
        const workspace::TableInfo* t = catalog_.table(ntbl);
        workspace::TableInfo info;
        if (t)
            info = *t;
        info.ntbl = ntbl;
        return workspace::loadLayout(db(), info, year, workspace::ViewSettings{}, lookups_);
    }

private:
    bool exceptionMade_ = false;
    int triggers_ = 0;
};

} // namespace vexa::test
