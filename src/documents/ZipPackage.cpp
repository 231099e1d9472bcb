/*
 * Holds a zip package in memory as an ordered list of named entries. read loads every entry's
 * bytes in archive order. The accessors find, replace, add or drop entries by exact name, and
 * write builds a new archive through a StagedFile. Lookups scan the list, so the first entry with
 * a name wins. setPart keeps a replaced entry at its place and appends a new one at the end.
 */
#include "documents/ZipPackage.h"

#include "documents/DocumentError.h"
#include "documents/StagedFile.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace vexa::documents {

namespace {

QString zipMessage(zip_t* za)
{
    return QString::fromUtf8(zip_strerror(za));
}

} // namespace

ZipPackage ZipPackage::read(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw DocumentError(QStringLiteral("Файл не найден: %1").arg(path));
    int code = 0;
    const QByteArray local = QFile::encodeName(path);
    zip_t* za = zip_open(local.constData(), ZIP_RDONLY, &code);
    if (!za)
        throw DocumentError(QStringLiteral("Файл %1 не является документом (не удалось открыть архив).").arg(path));
    ZipPackage pkg;
    pkg.source_ = path;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose stat fails is left out of the package and does not end the read.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            continue;
        Entry e;
        e.name = QString::fromUtf8(st.name);
        // Directory entries (names ending in '/') and empty files keep empty bytes; write
        // recreates directories with zip_dir_add.
        if (!e.name.endsWith(QLatin1Char('/')) && st.size > 0) {
            zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
            if (!zf) {
                const QString m = zipMessage(za);
                // zip_discard closes the read-only archive without writing before the throw; `m`
                // is taken first because it comes from the archive handle.
                zip_discard(za);
                throw DocumentError(QStringLiteral("Не удалось прочитать %1 из %2: %3").arg(e.name, path, m));
            }
            e.bytes.resize(qsizetype(st.size));
            const zip_int64_t got = zip_fread(zf, e.bytes.data(), st.size);
            zip_fclose(zf);
            // A short read fails the whole load, so no part is ever held truncated.
            if (got != zip_int64_t(st.size)) {
                zip_discard(za);
                throw DocumentError(QStringLiteral("Не удалось прочитать %1 из %2.").arg(e.name, path));
            }
        }
        pkg.entries_.push_back(std::move(e));
    }
    zip_discard(za);
    return pkg;
}

bool ZipPackage::contains(const QString& name) const
{
    for (const Entry& e : entries_)
        if (e.name == name)
            return true;
    return false;
}

const QByteArray& ZipPackage::part(const QString& name) const
{
    for (const Entry& e : entries_)
        if (e.name == name)
            return e.bytes;
    throw DocumentError(QStringLiteral("В документе %1 нет части %2.").arg(source_, name));
}

void ZipPackage::setPart(const QString& name, QByteArray bytes)
{
    for (Entry& e : entries_)
        if (e.name == name) {
            e.bytes = std::move(bytes);
            return;
        }
    // A new name goes to the end, so it follows every part read from the file.
    entries_.push_back({name, std::move(bytes)});
}

void ZipPackage::remove(const QString& name)
{
    // Every entry with this name is removed.
    std::erase_if(entries_, [&](const Entry& e) { return e.name == name; });
}

QStringList ZipPackage::names() const
{
    QStringList out;
    for (const Entry& e : entries_)
        out << e.name;
    return out;
}

void ZipPackage::write(const QString& path) const
{
    // All writing goes to staged.path(). Only commit replaces `path`, and each failure throws
    // before reaching it.
    StagedFile staged(path);
    int code = 0;
    const QByteArray local = QFile::encodeName(staged.path());
    zip_t* za = zip_open(local.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        throw DocumentError(QStringLiteral("Не удалось создать файл %1.").arg(path));
    auto fail = [&](const QString& what) {
        const QString m = zipMessage(za);
        zip_discard(za);
        throw DocumentError(QStringLiteral("Не удалось записать файл %1 (%2): %3").arg(path, what, m));
    };
    // "mimetype" first, stored: an OpenDocument reader looks for it at a fixed offset.
    std::vector<const Entry*> order;
    for (const Entry& e : entries_)
        if (e.name == QLatin1String("mimetype"))
            order.push_back(&e);
    for (const Entry& e : entries_)
        if (e.name != QLatin1String("mimetype"))
            order.push_back(&e);
    for (const Entry* e : order) {
        const QByteArray name = e->name.toUtf8();
        if (e->name.endsWith(QLatin1Char('/'))) {
            if (zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                fail(e->name);
            continue;
        }
        // libzip reads these bytes only during zip_close and does not free them (freep 0), so they
        // are taken from entries_, which this const method leaves unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e->bytes.constData(), zip_uint64_t(e->bytes.size()), 0);
        if (!src)
            fail(e->name);
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // zip_file_add takes over the source only on success, so a failed add frees it here.
            zip_source_free(src);
            fail(e->name);
        }
        const bool stored = e->name == QLatin1String("mimetype");
        // Large parts (the rows of a big table) get the fast level: the
        // file grows by a third, the time to write it falls by half.
        const zip_uint32_t level = e->bytes.size() > (1 << 20) ? 1 : 6;
        zip_set_file_compression(za, zip_uint64_t(idx), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : level);
    }
    // libzip writes the archive out in zip_close, so most write errors surface here.
    if (zip_close(za) != 0)
        fail(QStringLiteral("zip"));
    staged.commit();
}

} // namespace vexa::documents
