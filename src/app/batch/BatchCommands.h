#pragma once
// The jobs of vexa-batch. Each subsystem adds its commands to the registry
// (see run()); the program parses the command line by the command's spec.

#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <map>

namespace vexa::batch {

struct Args {
    QStringList positional;
    QMap<QString, QString> options; // "--lpu 170201" -> options["lpu"] = "170201"
    QStringList flags;              // "--demo" -> "demo"

    bool has(const QString& flag) const { return flags.contains(flag); }
    QString option(const QString& name, const QString& fallback = QString()) const
    {
        return options.value(name, fallback);
    }
};

using Handler = std::function<int(const Args& args, QTextStream& out, QTextStream& err)>;

struct Command {
    QString usage;           // one line: "info FILE   ..."
    QStringList valueOptions; // options that take a value ("lpu", "period"...)
    QStringList flags;        // options without a value ("demo", "svod"...)
    int positional = 1;       // number of positional arguments
    Handler handler;
};

using Registry = std::map<QString, Command>;

// The password of a server database: VEXA_DB_PASSWORD.
QString serverPassword();

// Runs one command line (without the program name); returns the exit status:
// 0 done, 1 failed, 2 wrong command line. Errors go to `err`.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vexa::batch
