#include "app/batch/BatchCommands.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"

#include <QFileInfo>
#include <functional>
#include <map>

namespace vexa::batch {

namespace {

const char* usage =
    "Использование:\n"
    "  vexa-batch create-db FILE [--demo]   создать новую базу данных (FILE не должен существовать)\n"
    "  vexa-batch info FILE                 версия структуры и число записей в таблицах\n"
    "FILE: путь к файлу базы данных или host:путь для сервера.\n"
    "Пароль SYSDBA для сервера берётся из переменной окружения VEXA_DB_PASSWORD.\n";

QString password()
{
    return qEnvironmentVariable("VEXA_DB_PASSWORD");
}

struct Args {
    QStringList positional;
    QStringList flags;
};

Args parse(const QStringList& args)
{
    Args a;
    for (const QString& s : args)
        (s.startsWith(QLatin1String("--")) ? a.flags : a.positional) << s;
    return a;
}

int createDb(const Args& a, QTextStream& out, QTextStream& err)
{
    if (a.positional.size() != 1) {
        err << usage;
        return 2;
    }
    for (const QString& f : a.flags)
        if (f != QLatin1String("--demo")) {
            err << "Неизвестный ключ: " << f << "\n";
            return 2;
        }
    const QString file = a.positional[0];
    if (!db::isServerPath(file) && QFileInfo::exists(file)) {
        err << "Файл уже существует, новая база не создана: " << file << "\n";
        return 1;
    }
    bool demo = a.flags.contains(QLatin1String("--demo"));
    db::createDatabase(file, password(), demo);
    out << "Создана база данных " << file << (demo ? " с демонстрационными данными" : "") << "\n";
    return 0;
}

int info(const Args& a, QTextStream& out, QTextStream& err)
{
    if (a.positional.size() != 1 || !a.flags.isEmpty()) {
        err << usage;
        return 2;
    }
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = password();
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
        // Names come from the database's own catalogue; quoted as identifiers.
        QString quoted = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out << t << ": " << db->scalarInt(QStringLiteral("select count(*) from ") + quoted) << "\n";
    }
    return 0;
}

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty()) {
        err << usage;
        return 2;
    }
    static const std::map<QString, std::function<int(const Args&, QTextStream&, QTextStream&)>> commands = {
        {QStringLiteral("create-db"), createDb},
        {QStringLiteral("info"), info},
    };
    auto it = commands.find(args[0]);
    if (it == commands.end()) {
        err << "Неизвестная команда: " << args[0] << "\n" << usage;
        return 2;
    }
    try {
        return it->second(parse(args.mid(1)), out, err);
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
