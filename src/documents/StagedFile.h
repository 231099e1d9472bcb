#pragma once
// A document file is written beside its target under a temporary name and
// renamed over the target only when it is complete: a run that fails at any
// point leaves an existing file byte for byte as it was, and no part-written
// file behind. A target that is a symbolic link keeps the link; the file it
// points to is replaced. The new file keeps the permissions of the file it
// replaces.

#include <QString>

namespace vexa::documents {

class StagedFile {
public:
    // Creates the temporary file in the target's folder; throws
    // DocumentError when the folder is missing or cannot be written.
    explicit StagedFile(const QString& target);
    // Removes the temporary file unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where the writer writes.
    const QString& path() const { return temp_; }
    // Puts the written file in the place of the target; throws DocumentError.
    void commit();

private:
    QString target_; // as the caller named it, for messages
    QString final_;  // the file that is replaced
    QString temp_;
    unsigned mode_ = 0; // permissions the new file gets
    bool committed_ = false;
};

} // namespace vexa::documents
