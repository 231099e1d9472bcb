/*
 * Applies update archives. extractArchive unpacks any archive libarchive can read into a staging
 * folder, checks each entry's name and type, and moves the regular files into the target only
 * after every entry was read. ContentUpdate::run first hands the reference file to an optional
 * hook, then calls unpack for each archive in the upg folder. unpack skips archives that are
 * absent and reports a failed extraction through the Prompter. It deletes an archive only after it
 * was applied, and shows progress text during each extraction.
 */
#include "db/ContentUpdate.h"

#include "common/Progress.h"
#include "common/Prompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace vexa::db {

namespace {

// A relative path with no "..", no absolute start and no empty name.
bool isSafeRelative(const QString& path)
{
    // Examples: "/etc/x", "\x" and "C:x" are refused here, "a\..\b" is refused below once
    // backslashes become slashes, and "dir/file.txt" passes.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        return false;
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return false; // "C:..."
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& p : parts)
        if (p == QLatin1String(".."))
            return false;
    return true;
}

struct ReadDeleter {
    // The deleters let unique_ptr free the read and write handles on every early return of
    // extractArchive.
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

QString archiveError(archive* a)
{
    const char* e = archive_error_string(a);
    // Falls back to a fixed message when libarchive has no error text.
    return e ? QString::fromUtf8(e) : QStringLiteral("ошибка чтения архива");
}

// Moves each staged file to the same relative path under target, creating parent folders as
// needed. It stops at the first file it cannot place and reports it through error.
bool moveInto(const QString& staging, const QString& target, const QStringList& files, QString* error)
{
    for (const QString& rel : files) {
        const QString from = staging + QLatin1Char('/') + rel;
        const QString to = target + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (QFileInfo::exists(to)) {
            // Adding owner write permission first lets a read-only older file be removed.
            QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
            if (!QFile::remove(to)) {
                *error = QStringLiteral("не удалось заменить файл ") + to;
                return false;
            }
        }
        // Rename is tried first, and copy only when rename fails.
        if (!QFile::rename(from, to) && !QFile::copy(from, to)) {
            *error = QStringLiteral("не удалось записать файл ") + to;
            return false;
        }
    }
    return true;
}

} // namespace

ExtractResult extractArchive(const QString& archivePath, const QString& target)
{
    ExtractResult result;
    QDir().mkpath(target);
    const QString targetAbs = QFileInfo(target).absoluteFilePath();
    // The staging folder lives in the target's parent, normally on the same file system, so the
    // renames in moveInto can succeed. QTemporaryDir removes it, with any leftover content, when
    // it goes out of scope, including on each error return.
    QTemporaryDir staging(QFileInfo(targetAbs).absolutePath() + QStringLiteral("/.vexa-unpack-XXXXXX"));
    if (!staging.isValid()) {
        result.error = QStringLiteral("не удалось создать временную папку рядом с ") + targetAbs;
        return result;
    }

    std::unique_ptr<archive, ReadDeleter> in(archive_read_new());
    archive_read_support_format_all(in.get());
    archive_read_support_filter_all(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 65536) != ARCHIVE_OK) {
        result.error = archiveError(in.get());
        return result;
    }
    std::unique_ptr<archive, WriteDeleter> out(archive_write_disk_new());
    // Absolute names, "..", and links are refused below before anything is
    // written; each entry is then written under the (absolute) staging folder,
    // never through a link.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS);

    QStringList files;
    archive_entry* entry = nullptr;
    for (;;) {
        int rc = archive_read_next_header(in.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // Warnings are tolerated; only codes below ARCHIVE_WARN (failed or fatal) stop the
        // extraction.
        if (rc < ARCHIVE_WARN) {
            result.error = archiveError(in.get());
            return result;
        }
        const char* utf8 = archive_entry_pathname_utf8(entry);
        // The UTF-8 name is preferred; otherwise the raw name is decoded with the local 8-bit
        // codec.
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        if (!isSafeRelative(name)) {
            result.error = QStringLiteral("недопустимое имя в архиве: ") + name;
            return result;
        }
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) || type == AE_IFLNK) {
            result.error = QStringLiteral("ссылка в архиве не допускается: ") + name;
            return result;
        }
        if (type != AE_IFREG && type != AE_IFDIR) {
            result.error = QStringLiteral("недопустимый элемент архива: ") + name;
            return result;
        }
        const QString rel = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Each entry is redirected into the staging folder and given fixed permissions, 0755 for
        // folders and 0644 for files, whatever the archive stored.
        const QByteArray dest = QFile::encodeName(staging.path() + QLatin1Char('/') + rel);
        archive_entry_set_pathname(entry, dest.constData());
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN) {
            result.error = archiveError(out.get());
            return result;
        }
        if (type == AE_IFREG) {
            const void* buf;
            size_t size;
            la_int64_t offset;
            for (;;) {
                int r = archive_read_data_block(in.get(), &buf, &size, &offset);
                if (r == ARCHIVE_EOF)
                    break;
                if (r < ARCHIVE_WARN) {
                    result.error = archiveError(in.get());
                    return result;
                }
                if (archive_write_data_block(out.get(), buf, size, offset) < ARCHIVE_WARN) {
                    result.error = archiveError(out.get());
                    return result;
                }
            }
            // Only regular files are listed. Directories are created in staging but not moved;
            // moveInto creates the parents it needs.
            files << rel;
        }
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN) {
            result.error = archiveError(out.get());
            return result;
        }
    }
    archive_write_close(out.get());
    if (!moveInto(staging.path(), targetAbs, files, &result.error))
        return result;
    result.ok = true;
    result.files = files;
    return result;
}

ContentUpdate::ContentUpdate(QString programFolder, Prompter& prompter, Progress& progress, ContentUpdateHooks hooks)
    : folder_(std::move(programFolder))
    , prompter_(prompter)
    , progress_(progress)
    , hooks_(std::move(hooks))
{
}

// Returns true when the archive is absent, since there is nothing to apply.
bool ContentUpdate::unpack(const QString& archiveName, const QString& targetFolder, const QString& what)
{
    const QString path = QDir(folder_).filePath(folder::Upg + QLatin1Char('/') + archiveName);
    if (!QFileInfo::exists(path))
        return true;
    progress_.setText(QStringLiteral("Идет обновление ") + what + QStringLiteral(" программы.    Ждите..."));
    ExtractResult r = extractArchive(path, QDir(folder_).filePath(targetFolder));
    progress_.setText(QString());
    if (!r.ok) {
        prompter_.message(caption::Error,
                          QStringLiteral("Не удалось распаковать обновление ") + folder::Upg + QLatin1Char('/') +
                              archiveName + QStringLiteral(": ") + r.error +
                              QStringLiteral(". Файл оставлен для повторной попытки."),
                          MessageIcon::Error);
        return false;
    }
    // The archive is removed only after a successful extraction, so a failed one is tried again on
    // the next run.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
    return true;
}

bool ContentUpdate::run()
{
    const QString sprav = QDir(folder_).filePath(folder::Upg + QStringLiteral("/sprav.xml"));
    if (hooks_.loadReference && QFileInfo::exists(sprav))
        hooks_.loadReference(sprav);
    bool ok = true;
    // &= lets every archive be tried even after an earlier one failed; the result is false if any
    // of them failed.
    ok &= unpack(QStringLiteral("upg_dot.___"), folder::Dots, QStringLiteral("dot-шаблонов"));
    ok &= unpack(QStringLiteral("upg_xlt.___"), folder::Xlts, QStringLiteral("xlt-шаблонов"));
    ok &= unpack(QStringLiteral("upg_xls.___"), folder::Xlss, QStringLiteral("xls-файлов"));
    ok &= unpack(QStringLiteral("upg_txt.___"), folder::Txts, QStringLiteral("комментариев"));
    return ok;
}

} // namespace vexa::db
