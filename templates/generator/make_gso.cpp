// Writes the shipped yearly theme descriptions into <folder>/Gso:
//   cmake --build build --target vexa_make_gso && build/bin/vexa_make_gso templates
#include "structure/GsoSample.h"
#include "structure/DbfReader.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexa_make_gso TEMPLATES_FOLDER\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Gso"));
    QDir().mkpath(folder);
    try {
        vexa::structure::writeSampleDescriptions(folder);
    } catch (const vexa::structure::DbfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
