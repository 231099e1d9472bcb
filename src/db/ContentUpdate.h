#pragma once
// The content update that follows the structure upgrade: the reference
// file "upg/sprav.xml" and the archives of templates and comments shipped
// in "upg", each applied once and then deleted.

#include <QString>
#include <QStringList>
#include <functional>

namespace vexa {
class Prompter;
class Progress;
} // namespace vexa

namespace vexa::db {

// Subfolders of the program folder.
namespace folder {
inline const QString Upg = QStringLiteral("upg");
inline const QString Dots = QStringLiteral("Dots");
inline const QString Xlts = QStringLiteral("Xlts");
inline const QString Xlss = QStringLiteral("Xlss");
inline const QString Txts = QStringLiteral("txts");
inline const QString Temp = QStringLiteral("Temp");
} // namespace folder

struct ExtractResult {
    bool ok = false;
    QString error;     // why nothing was extracted
    QStringList files; // relative paths placed into the target
};

// Unpacks an archive (RAR, zip, 7z, tar...) into `target`, overwriting
// existing files. All or nothing: the entries are first unpacked into a
// staging folder beside the target and moved into place only when every
// entry was read; an entry with "..", an absolute path or a link is refused
// and then nothing is placed.
ExtractResult extractArchive(const QString& archive, const QString& target);

struct ContentUpdateHooks {
    // Loads "upg/sprav.xml" with the reference import (which deletes it);
    // empty until the data exchange provides it.
    std::function<void(const QString& spravPath)> loadReference;
};

class ContentUpdate {
public:
    ContentUpdate(QString programFolder, Prompter& prompter, Progress& progress, ContentUpdateHooks hooks = {});
    // Applies whatever waits in "upg". Returns false when an archive could
    // not be unpacked (it is kept and the user was told).
    bool run();

private:
    bool unpack(const QString& archiveName, const QString& targetFolder, const QString& what);

    QString folder_;
    Prompter& prompter_;
    Progress& progress_;
    ContentUpdateHooks hooks_;
};

} // namespace vexa::db
