/*
 * Turns isql-style script text into separate statements and runs them, and builds a new database
 * from scripts embedded in the program's resources. splitScript makes one pass over the text: it
 * copies quoted text whole, drops comments, and cuts at the current terminator, which a SET TERM
 * statement replaces. runScript executes each piece through a Query, commits after COMMIT and DDL
 * statements, and commits once more at the end. createDatabase creates the file, connects, and
 * runs the structure scripts and, when asked, the demo scripts.
 */
#include "db/ScriptRunner.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace vexa::db {

namespace {

// Lines like "SET TERM ^ ;" (case-insensitive), returning the new terminator.
bool isSetTerm(const QString& stmt, QString* term)
{
    // Anchored at both ends, so the whole trimmed statement must be SET TERM plus one token; "SET
    // TERM ^ ;" arrives already cut at ';' as "SET TERM ^", capturing "^".
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(stmt);
    if (!m.hasMatch())
        return false;
    *term = m.captured(1);
    return true;
}

QStringList resourceFiles(const QString& dir)
{
    QDir d(dir);
    // QDir::Name sorts the file names, which fixes the order the scripts run in; one unreadable
    // file aborts the whole list with DbError code 0.
    QStringList names = d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList texts;
    for (const QString& n : names) {
        QFile f(d.filePath(n));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(0, QStringLiteral("Не удалось прочитать %1").arg(f.fileName()));
        texts << QString::fromUtf8(f.readAll());
    }
    return texts;
}

} // namespace

QStringList splitScript(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString cur;
    const int n = int(script.size());
    int i = 0;
    auto flush = [&]() {
        QString stmt = cur.trimmed();
        cur.clear();
        if (stmt.isEmpty())
            return;
        QString newTerm;
        if (isSetTerm(stmt, &newTerm)) {
            term = newTerm;
            return;
        }
        out << stmt;
    };
    while (i < n) {
        QChar c = script[i];
        // The quoted text is copied whole, so a terminator or comment mark inside it is not acted
        // on; a doubled quote stays inside, e.g. 'it''s' is one literal.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            cur += script.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            int j = script.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            // The comment is dropped up to but not including the newline, so the newline still
            // separates the words around it.
            i = j; // keep the line break
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            cur += QLatin1Char(' ');
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            // "SET TERM x y" ends with the old terminator like any statement.
            flush();
            i += int(term.size());
            continue;
        }
        cur += c;
        ++i;
    }
    flush();
    return out;
}

void runScript(Database& db, const QString& script)
{
    static const QRegularExpression commitRe(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& stmt : splitScript(script)) {
        if (commitRe.match(stmt).hasMatch()) {
            db.commit();
            continue;
        }
        try {
            Query q(db, stmt);
            q.execute();
        } catch (const DbError& e) {
            // The rethrown error keeps the code, SQL code and code list and appends the first 300
            // characters of the statement.
            throw DbError(e.code(), e.message() + QStringLiteral("\nОператор: ") + stmt.left(300), e.sqlCode(), e.codes());
        }
        static const QRegularExpression ddlRe(
            QStringLiteral("^(CREATE|ALTER|DROP|RECREATE|DECLARE|COMMENT|GRANT|REVOKE|SET\\s+GENERATOR)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (ddlRe.match(stmt).hasMatch())
            db.commit();
    }
    // This commit covers the statements after the last DDL or COMMIT.
    db.commit();
}

QStringList structureScripts()
{
    return resourceFiles(QStringLiteral(":/sql"));
}

QStringList demoScripts()
{
    return resourceFiles(QStringLiteral(":/sql/demo"));
}

void createDatabase(const QString& database, const QString& password, bool demo, bool forcedWrites)
{
    ConnectionParams p;
    p.database = database;
    p.password = password;
    Database::create(p, forcedWrites);
    auto db = Database::connect(p);
    for (const QString& s : structureScripts())
        runScript(*db, s);
    if (demo)
        for (const QString& s : demoScripts())
            runScript(*db, s);
}

} // namespace vexa::db
