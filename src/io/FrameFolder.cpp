/*
 * Stages numbered frames in a temporary folder and moves them to their final place in one late
 * step. open prepares both folders, write fills the staging one, and commit renames the files into
 * the target. Destroying the object removes the staging folder and whatever was not moved.
 */
#include "io/FrameFolder.h"

#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace rigwell {

std::string frameFileName(int frameIndex) {
    char name[32];
    // Five digits is a minimum: 7 gives "frame-00007.png", 123456 gives "frame-123456.png".
    std::snprintf(name, sizeof name, "frame-%05d.png", frameIndex);
    return name;
}

FrameFolder::FrameFolder(std::string folder, std::unique_ptr<QTemporaryDir> staging)
    : folder_(std::move(folder)), staging_(std::move(staging)) {}

FrameFolder::~FrameFolder() = default;  // the staging folder goes with its contents

Result<std::unique_ptr<FrameFolder>> FrameFolder::open(const std::string& folder) {
    using Answer = Result<std::unique_ptr<FrameFolder>>;
    const QString path = QString::fromStdString(folder);
    if (QFileInfo(path).exists() && !QFileInfo(path).isDir())
        return Answer::failure(folder + " is a file, not a folder");
    if (!QDir().mkpath(path)) return Answer::failure("Could not create the folder " + folder);
    // Staging inside the target folder normally keeps both on one file system, so commit can
    // rename instead of copying.
    auto staging = std::make_unique<QTemporaryDir>(QDir(path).filePath(".rigwell-frames-XXXXXX"));
    if (!staging->isValid())
        return Answer::failure("Could not write into " + folder + ": " + staging->errorString().toStdString());
    return Answer::success(std::unique_ptr<FrameFolder>(new FrameFolder(folder, std::move(staging))));
}

Result<void> FrameFolder::write(int frameIndex, const QByteArray& bytes) {
    QFile file(staging_->filePath(QString::fromStdString(frameFileName(frameIndex))));
    // The flush brings buffered write errors, such as a full disk, to light here rather than
    // unnoticed on close.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return Result<void>::failure("Could not write " + frameFileName(frameIndex) + " in " + folder_ + ": " +
                                     file.errorString().toStdString());
    // This is the highest index plus one, not a count. Frames may come in any order, but commit
    // expects every index below it to exist.
    written_ = std::max(written_, frameIndex + 1);
    return Result<void>::success();
}

Result<std::string> FrameFolder::commit() {
    const QDir folder(QString::fromStdString(folder_));
    for (int k = 0; k < written_; ++k) {
        const QString name = QString::fromStdString(frameFileName(k));
        const QString target = folder.filePath(name);
        // QFile::rename refuses to overwrite, so an existing frame has to be removed first.
        if (QFile::exists(target) && !QFile::remove(target))
            return Result<std::string>::failure("Could not replace " + target.toStdString());
        if (!QFile::rename(staging_->filePath(name), target))
            return Result<std::string>::failure("Could not move " + name.toStdString() + " into " + folder_);
    }
    return Result<std::string>::success(folder_);
}

}  // namespace rigwell
