#include "common/OpenFiles.h"

#include <QFile>
#include <QFileInfo>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace vexa {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

struct Entry {
    QString path;      // absolute, so that a change of the working folder does not matter
    Identity identity; // as it was when registered
    HeldFileKind kind;
};

std::mutex& guard()
{
    static std::mutex m;
    return m;
}

std::map<const void*, Entry>& entries()
{
    static std::map<const void*, Entry> held;
    return held;
}

} // namespace

void holdFile(const void* owner, const QString& path, HeldFileKind kind)
{
    const std::optional<Identity> id = identityOf(path);
    std::lock_guard lock(guard());
    if (!id) {
        entries().erase(owner);
        return;
    }
    entries()[owner] = Entry{QFileInfo(path).absoluteFilePath(), *id, kind};
}

void releaseFile(const void* owner)
{
    std::lock_guard lock(guard());
    entries().erase(owner);
}

std::optional<HeldFileKind> heldFileKind(const QString& path)
{
    const std::optional<Identity> target = identityOf(path);
    if (!target)
        return std::nullopt;
    std::lock_guard lock(guard());
    for (const auto& [owner, e] : entries()) {
        // The file as registered, or whatever now stands at its name (a
        // journal trimmed by writing it anew gets a new inode).
        if (e.identity == *target || identityOf(e.path) == target)
            return e.kind;
    }
    return std::nullopt;
}

} // namespace vexa
