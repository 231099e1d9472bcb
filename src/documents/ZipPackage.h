#pragma once
// An office document as a zip package held in memory: its parts by name, in
// the order of the file. Written back with "mimetype" first and stored
// uncompressed, as OpenDocument requires; every other part is deflated.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace vexa::documents {

class ZipPackage {
public:
    // Throws DocumentError when the file is missing or not a zip package.
    static ZipPackage read(const QString& path);

    bool contains(const QString& name) const;
    // Throws DocumentError when the part is missing.
    const QByteArray& part(const QString& name) const;
    void setPart(const QString& name, QByteArray bytes);
    void remove(const QString& name);
    QStringList names() const;

    // Writes the package beside `path` and renames it over `path` only when
    // the whole package was written (StagedFile.h).
    void write(const QString& path) const;

private:
    struct Entry {
        QString name;
        QByteArray bytes;
    };
    std::vector<Entry> entries_;
    QString source_;
};

} // namespace vexa::documents
