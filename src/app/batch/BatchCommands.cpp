#include "app/batch/BatchCommands.h"

#include "consolidation/ConsolidationBatch.h"
#include "control/ControlBatch.h"
#include "documents/DocumentBatch.h"
#include "exchange/ExchangeBatch.h"
#include "transfer/TransferBatch.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "db/Statement.h"

#include <QFileInfo>
#include <functional>
#include <map>

namespace vexa::batch {

namespace {

QString usageText(const Registry& commands)
{
    QString u = QStringLiteral("Использование:\n");
    for (const auto& [name, c] : commands)
        u += QStringLiteral("  vexa-batch ") + c.usage + QLatin1Char('\n');
    u += QStringLiteral("DB, FILE: путь к файлу базы данных или host:путь для сервера.\n"
                        "Пароль SYSDBA для сервера берётся из переменной окружения VEXA_DB_PASSWORD.\n");
    return u;
}

// Parses by the command's spec; returns an error text or empty.
// The years of the year spinners and of the reference data.
constexpr int FirstYear = 1990;
constexpr int LastYear = 2099;

QString parse(const Command& c, const QStringList& args, Args* out)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            out->positional << a;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        const int eq = name.indexOf(QLatin1Char('='));
        const bool inlineValue = eq >= 0;
        if (inlineValue) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (c.valueOptions.contains(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    return QStringLiteral("Не указано значение ключа: ") + a;
                value = args[++i];
            }
            out->options.insert(name, value);
        } else if (c.flags.contains(name) && !inlineValue) {
            out->flags << name;
        } else {
            return QStringLiteral("Неизвестный ключ: ") + a;
        }
    }
    if (out->positional.size() != c.positional)
        return QStringLiteral("Неверное число аргументов.");
    // Every command works on the years the program knows.
    if (out->options.contains(QStringLiteral("year"))) {
        bool ok = false;
        const QString text = out->options.value(QStringLiteral("year")).trimmed();
        const int year = text.toInt(&ok);
        if (!ok || year < FirstYear || year > LastYear)
            return QStringLiteral("Неверный год: %1 (допустимы годы с %2 по %3).").arg(text).arg(FirstYear).arg(LastYear);
    }
    return QString();
}

int createDb(const Args& a, QTextStream& out, QTextStream& err)
{
    const QString file = a.positional[0];
    if (!db::isServerPath(file) && QFileInfo::exists(file)) {
        err << "Файл уже существует, новая база не создана: " << file << "\n";
        return 1;
    }
    const bool demo = a.has(QStringLiteral("demo"));
    db::createDatabase(file, serverPassword(), demo);
    out << "Создана база данных " << file << (demo ? " с демонстрационными данными" : "") << "\n";
    return 0;
}

int info(const Args& a, QTextStream& out, QTextStream&)
{
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = serverPassword();
    auto db = db::Database::connect(p);
    QString version = db->scalarText(QStringLiteral("select b from nastr where a = ?"), {QStringLiteral("Version")});
    out << "Версия структуры: " << (version.isEmpty() ? QStringLiteral("2.00") : version) << "\n";
    QStringList tables;
    {
        db::Query q(*db, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                        "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                        "order by rdb$relation_name"));
        q.execute();
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString& t : tables) {
        db::Statement count(QStringLiteral("select count(*) from "));
        count.catalogueName(t);
        out << t << ": " << db->scalarInt(count.text()) << "\n";
    }
    return 0;
}

Registry commands()
{
    Registry r;
    r[QStringLiteral("create-db")] = {QStringLiteral("create-db FILE [--demo]   новая база данных (FILE не должен существовать)"),
                                      {}, {QStringLiteral("demo")}, 1, createDb};
    r[QStringLiteral("info")] = {QStringLiteral("info FILE   версия структуры и число записей в таблицах"), {}, {}, 1, info};
    // Subsystems add their commands here.
    control::addControlCommands(r);
    documents::addDocumentCommands(r);
    consolidation::addConsolidationCommands(r);
    exchange::addExchangeCommands(r);
    transfer::addTransferCommands(r);
    return r;
}

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const Registry registry = commands();
    if (args.isEmpty()) {
        err << usageText(registry);
        return 2;
    }
    auto it = registry.find(args[0]);
    if (it == registry.end()) {
        err << "Неизвестная команда: " << args[0] << "\n" << usageText(registry);
        return 2;
    }
    Args parsed;
    const QString problem = parse(it->second, args.mid(1), &parsed);
    if (!problem.isEmpty()) {
        err << problem << "\n" << usageText(registry);
        return 2;
    }
    try {
        return it->second.handler(parsed, out, err);
    } catch (const db::DbError& e) {
        err << "Ошибка базы данных";
        if (e.code())
            err << " (" << e.code() << ")";
        err << ": " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "Ошибка: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

} // namespace vexa::batch
