/*
 * Implements writing beside the target and then renaming. The constructor follows a symbolic link,
 * checks the folder and reserves a unique temporary name next to the real file. The writer fills
 * that file through path(), and commit() renames it over the target. The destructor removes the
 * temporary file whenever commit() was not reached, so a throw anywhere in between leaves nothing
 * behind.
 */
#include "documents/StagedFile.h"

#include "documents/DocumentError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::documents {

namespace {

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

StagedFile::StagedFile(const QString& target) : target_(target), final_(target)
{
    const QFileInfo info(target);
    // The link is resolved, so rename() replaces the file it points to and the link itself stays.
    if (info.isSymLink())
        final_ = info.symLinkTarget();
    const QFileInfo finalInfo(final_);
    const QString folder = finalInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DocumentError(QStringLiteral("Папки %1 нет: файл %2 не создан.").arg(folder, finalInfo.fileName()));

    int fd = -1;
    // O_EXCL fails when the name exists, so a collision tries a new random name, up to 100 times;
    // any error other than EEXIST stops the loop at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Appends a random 24-bit number as six hex digits, for example "report.xlsx.0a3f9c".
        temp_ = final_ + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
        fd = ::open(local(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // errno is saved before the calls below can change it.
        const int code = errno;
        // Clearing temp_ keeps the destructor from unlinking a file this object never created.
        temp_.clear();
        if (code == EACCES || code == EPERM || code == EROFS)
            throw DocumentError(
                QStringLiteral("Нет прав на запись файла %1 в папку %2.").arg(finalInfo.fileName(), folder));
        throw DocumentError(QStringLiteral("Не удалось создать файл %1.").arg(target_));
    }
    struct stat st {};
    // A replaced file passes its permissions on; a new one gets the usual ones.
    if (::stat(local(final_).constData(), &st) == 0 || ::fstat(fd, &st) == 0)
        mode_ = st.st_mode & 07777;
    ::close(fd);
}

StagedFile::~StagedFile()
{
    if (!committed_ && !temp_.isEmpty())
        ::unlink(local(temp_).constData());
}

void StagedFile::commit()
{
    if (committed_)
        return;
    // The writer may have made its file anew: set the permissions once it is complete.
    if (mode_ != 0)
        ::chmod(local(temp_).constData(), mode_t(mode_));
    // Both names are in the same folder, so rename() replaces the target in one step. When it
    // fails, the temporary file stays uncommitted and the destructor removes it.
    if (::rename(local(temp_).constData(), local(final_).constData()) != 0)
        throw DocumentError(QStringLiteral("Не удалось заменить файл %1: прежний файл оставлен как был.").arg(target_));
    committed_ = true;
}

} // namespace vexa::documents
