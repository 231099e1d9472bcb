#pragma once
// The files the program holds open for a whole run: the database, a journal
// being written, an exchange file being read. Outputs are checked against
// them, so that no document or export ever writes over one of them. A file
// is matched by what it is (device and inode), not by how it is spelt: a
// symbolic or hard link, a relative path or another spelling of the same
// file reaches the same entry.

#include <QString>
#include <optional>

namespace vexa {

enum class HeldFileKind {
    Database, // the database in use
    Journal,  // a journal or log the program is writing
    Source,   // a file the program is reading
};

// Registers `path` as held by `owner` until releaseFile(owner); an owner
// holds one file at a time (a second call replaces the first). A path that
// does not exist is not registered.
void holdFile(const void* owner, const QString& path, HeldFileKind kind);
void releaseFile(const void* owner);

// What the held file that `path` reaches is; nullopt when `path` reaches
// none of them (or does not exist).
std::optional<HeldFileKind> heldFileKind(const QString& path);

} // namespace vexa
