/*
 * Builds an image sequence in a hidden staging folder and then gives it the target folder's name.
 * Opening resolves the target, clears leftovers, refuses a folder with other files and creates the
 * staging folder; each write adds one synced file there; commit syncs the staging folder, swaps it
 * in and syncs the parent. Whether the target existed at opening decides between an exchange and a
 * plain rename, and, together with whether commit succeeded, what the destructor removes. Commit
 * is meant to run once, after the last write: for a replaced folder, a second call would exchange
 * the two sets again.
 */
#include "io/FrameFolder.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace rigwell {

namespace {

using Answer = Result<std::unique_ptr<FrameFolder>>;

const QRegularExpression& frameName() {
    static const QRegularExpression pattern(QStringLiteral("^frame-\\d{5,}\\.png$"));
    return pattern;
}

// ".<folder>.rigwell-frames-<process>-<random>", beside the folder.
QString stagingPrefix(const QString& base) { return u'.' + base + QStringLiteral(".rigwell-frames-"); }

// Syncing a folder makes the names in it durable, not the content of its files, which write syncs
// one by one. Outside Unix nothing is done and true is returned, so commit goes on.
bool syncPath(const QString& path, bool folder) {
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#else
    (void)path;
    (void)folder;
    return true;
#endif
}

// Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves it gone: a
// process of another user answers EPERM and counts as alive. Zero and negative numbers are kept
// out because kill takes them for process groups. Outside Unix the answer is false, so folders
// beside the target are kept.
bool processIsGone(qint64 pid) {
#if defined(Q_OS_UNIX)
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#else
    (void)pid;
    return false;
#endif
}

// Hidden folders of exports killed before they finished: beside the folder,
// and inside it as earlier versions of this program wrote them.
void removeLeftovers(const QString& parent, const QString& base, const QString& folder) {
    const QString prefix = stagingPrefix(base);
    const QStringList beside =
        QDir(parent).entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : beside) {
        // For the base "shots", ".shots.rigwell-frames-4242-k3f" leaves "4242-k3f", hence process
        // 4242. The folder goes only if that process is gone, so an export still running beside
        // this one keeps its frames.
        const QStringView rest = QStringView(name).mid(prefix.size());
        bool number = false;
        const qint64 pid = rest.left(rest.indexOf(u'-')).toLongLong(&number);
        if (number && processIsGone(pid)) QDir(QDir(parent).filePath(name)).removeRecursively();
    }
    const QStringList inside = QDir(folder).entryList({QStringLiteral(".rigwell-frames-*")},
                                                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : inside) QDir(QDir(folder).filePath(name)).removeRecursively();
}

// Fails when the path already exists, so success means that this call created the folder and no
// other export shares it.
bool makeFolder(const QString& path) {
#if defined(Q_OS_UNIX)
    // As any new folder is made, within the user's umask.
    return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
#else
    return QDir().mkdir(path);
#endif
}

// Exchanges the two folders' names in one step where the system offers it.
bool exchange(const QString& staging, const QString& folder, std::string& error) {
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, QFile::encodeName(staging).constData(), AT_FDCWD, QFile::encodeName(folder).constData(),
                    RENAME_EXCHANGE) == 0)
        return true;
    // These two codes mean that the kernel or the file system does not offer the exchange, and the
    // two renames below take over. Another code is a real failure and is reported.
    if (errno != EINVAL && errno != ENOSYS) {
        error = std::strerror(errno);
        return false;
    }
#endif
    // Elsewhere the old set steps aside first: a kill between the two renames
    // leaves both sets in hidden folders, the folder itself missing.
    const QString aside = staging + QStringLiteral("-old");
    if (!QDir().rename(folder, aside)) {
        error = "cannot move the old frames aside";
        return false;
    }
    // If the new set cannot move in, the old one is given its name back before the failure is
    // reported.
    if (!QDir().rename(staging, folder)) {
        QDir().rename(aside, folder);
        error = "cannot move the new frames into place";
        return false;
    }
    // The old set ends up under the staging name, just as after the one-step exchange, so the
    // destructor treats both ways alike.
    QDir().rename(aside, staging);  // removed with the staging folder
    return true;
}

}  // namespace

// The width is a minimum: 7 gives frame-00007.png, 123456 gives frame-123456.png. The longest int
// needs 22 bytes with its terminator, so the buffer does not cut a name.
std::string frameFileName(int frameIndex) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frameIndex);
    return name;
}

FrameFolder::FrameFolder(std::string folder, std::string staging, bool replaces)
    : folder_(std::move(folder)), staging_(std::move(staging)), replaces_(replaces) {}

// When commit created a folder that was missing before, the rename took the staging path away and
// there is nothing to remove.
FrameFolder::~FrameFolder() {
    // Not swapped in: the new frames; swapped: the old ones, now in its place.
    if (!committed_ || replaces_) QDir(QString::fromStdString(staging_)).removeRecursively();
}

Result<std::unique_ptr<FrameFolder>> FrameFolder::open(const std::string& folder) {
    // Cleaning drops a trailing slash, so "out/shots/" yields the name "shots" below and not an
    // empty one.
    QString path = QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
    // A link to a folder: the folder it names is the one replaced, the link stays.
    if (QFileInfo(path).isSymLink() && QFileInfo(path).isDir()) path = QFileInfo(path).canonicalFilePath();
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) return Answer::failure(folder + " is a file, not a folder");
    const QString parent = info.absolutePath();
    const QString base = info.fileName();
    // A root has no name and no parent to hold a staging folder beside it.
    if (base.isEmpty()) return Answer::failure("Cannot export frames as the whole of " + folder + "; choose a folder in it");
    if (!QDir().mkpath(parent)) return Answer::failure("Could not create the folder " + parent.toStdString());
    // Must come before the listing below, which includes hidden folders and would refuse the
    // target for leftovers lying inside it.
    removeLeftovers(parent, base, path);

    const bool replaces = info.exists();
    if (replaces) {
        QStringList others;
        // Hidden and System bring in dot files, broken links and special files. Commit replaces
        // the whole folder, so an entry missed here would be deleted with the old frames.
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : entries) {
            if (!frameName().match(name).hasMatch()) others.append(name);
        }
        if (!others.isEmpty()) {
            const QString named = others.mid(0, 3).join(QStringLiteral(", ")) + (others.size() > 3 ? QStringLiteral(", …") : QString());
            return Answer::failure(folder + " holds files that are not frames (" + named.toStdString() +
                                   "); frames are exported as the whole content of a folder: choose a new or empty "
                                   "folder, or one holding only frames");
        }
    }
    // The process number in the name is what a later removeLeftovers reads to tell a dead export
    // from a running one.
    const QString prefix = QDir(parent).filePath(stagingPrefix(base)) + QString::number(QCoreApplication::applicationPid()) + u'-';
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString staging = prefix + QString::number(QRandomGenerator::global()->generate(), 36);
        if (makeFolder(staging))
            return Answer::success(std::unique_ptr<FrameFolder>(new FrameFolder(path.toStdString(), staging.toStdString(), replaces)));
        // Only a name already taken is worth another random number; if nothing exists at the path,
        // creating failed for a reason that a new name would not cure.
        if (!QFileInfo::exists(staging)) break;
    }
    return Answer::failure("Could not write beside " + folder + ": cannot create a folder in " + parent.toStdString());
}

// With no check set, every step passes.
Result<void> FrameFolder::step(std::string_view name) const {
    return check_ ? check_(name) : Result<void>::success();
}

Result<void> FrameFolder::write(int frameIndex, const QByteArray& bytes) {
    const std::string name = frameFileName(frameIndex);
    QFile file(QDir(QString::fromStdString(staging_)).filePath(QString::fromStdString(name)));
    // The flush hands Qt's buffer to the system; without it the fsync below could miss bytes still
    // held in the program. A failed write may leave a partial file, but only in the staging
    // folder.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
#if defined(Q_OS_UNIX)
    const bool synced = written && ::fsync(file.handle()) == 0;
#else
    const bool synced = written;
#endif
    if (!synced)
        return Result<void>::failure("Could not write " + name + " for " + folder_ + ": " + file.errorString().toStdString());
    return Result<void>::success();
}

Result<std::string> FrameFolder::commit() {
    using Committed = Result<std::string>;
    const QString staging = QString::fromStdString(staging_);
    const QString folder = QString::fromStdString(folder_);
    // The staging folder's names reach the disk before the swap, so that a crash after it does not
    // show a folder with frames missing.
    if (auto ok = step("sync"); !ok) return Committed::failure(ok.error());
    if (!syncPath(staging, true)) return Committed::failure("Could not write the frames for " + folder_ + " to the disk");
    // The staging folder becomes the target, so it takes over the old folder's permissions while
    // that one still bears the name.
    if (replaces_) QFile::setPermissions(staging, QFileInfo(folder).permissions());
    if (auto ok = step("swap"); !ok) return Committed::failure(ok.error());
    if (replaces_) {
        std::string error;
        if (!exchange(staging, folder, error))
            return Committed::failure("Could not put the frames in place of those in " + folder_ + ": " + error);
    } else if (!QDir().rename(staging, folder)) {
        return Committed::failure("Could not create " + folder_ + " from the frames written beside it");
    }
    // Set only after the swap succeeded: on the earlier returns the destructor still finds the new
    // frames under the staging path and removes them.
    committed_ = true;
    // Makes the rename itself durable. The result is not checked, as the new frames are already in
    // place.
    syncPath(QFileInfo(folder).absolutePath(), true);
    return Committed::success(folder_);
}

}  // namespace rigwell
