/*
 * Gives each test its own fresh temporary folder, removed with the fixture, and small file helpers
 * resolved against it. put creates any missing parent folders and overwrites the file. get returns
 * the bytes, or the marker "<missing>" when the file cannot be opened. ownerOnly checks the
 * permission bits.
 */
#pragma once
// A temporary program folder with helpers to lay down and read back files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vexa::test {

class ProgramFolderFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString folder() const { return dir.path(); }
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    void put(const QString& name, const QByteArray& bytes) const
    {
        QFileInfo info(file(name));
        QDir().mkpath(info.absolutePath());
        QFile f(file(name));
        // ASSERT_TRUE returns only from put, so the calling test keeps running after a failed
        // open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray get(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool has(const QString& name) const { return QFileInfo::exists(file(name)); }
    QFileDevice::Permissions mode(const QString& name) const { return QFile(file(name)).permissions(); }
    // Read and write for the owner, nothing for anyone else.
    bool ownerOnly(const QString& name) const
    {
        const auto p = mode(name);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Owner execute is not looked at, so 0600 and 0700 both pass, while any group or other bit
        // fails.
        return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
    }
};

} // namespace vexa::test
