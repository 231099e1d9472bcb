#pragma once
// The command registry of vexa-batch. Each subsystem adds its commands to a
// Registry; the program (app/batch) assembles it and parses the command
// line by the command's spec.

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

} // namespace vexa::batch
