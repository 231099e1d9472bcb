// vexa-batch: the program's jobs from the command line, for automation.
#include "app/batch/BatchCommands.h"

#include <QCoreApplication>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (std::string(std::setlocale(LC_CTYPE, nullptr)) == "C")
        std::setlocale(LC_CTYPE, "C.UTF-8");
    QTextStream out(stdout);
    QTextStream err(stderr);
    int rc = vexa::batch::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
}
