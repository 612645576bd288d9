#include "app/Autosave.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <exception>
#include <functional>
#include <memory>

#include "host/DiagnosticLog.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

const QString kCopyName = QStringLiteral("unsaved-project.json");
const QString kSourceName = QStringLiteral("unsaved-project.source");

QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }


// What changes when the document may have: each store counts its notifications.
std::uint64_t contentStamp(const Stores& stores) {
    // The counters are simply added: 4 + 2 + 0 + 1 + 3 gives 10, and one more notification from
    // whichever store gives 11.
    return stores.skeleton.revision() + stores.slots.revision() + stores.animation.revision() +
           stores.editor.revision() + stores.history.revision();
}

// The copies hold the user's work: only the user may read them, whatever
// the umask gives new files.
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder = kPrivateFile | QFileDevice::ExeOwner;

// Makes the folder, and those between it and `top`, and keeps them to the user alone.
bool makePrivateFolder(const QString& folder, const QString& top) {
    if (!QDir().mkpath(folder)) return false;
    bool ok = true;
    for (QString at = QDir::cleanPath(folder);; at = QFileInfo(at).path()) {
        ok = QFile::setPermissions(at, kPrivateFolder) && ok;
        if (at == QDir::cleanPath(top) || !at.startsWith(QDir::cleanPath(top)) || QFileInfo(at).path() == at) break;
    }
    return ok;
}

bool writeAtomically(const QString& path, const std::function<void(QSaveFile&)>& fill) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set on the file being written, so it is private before any byte is in it.
    if (!file.setPermissions(kPrivateFile)) {
        file.cancelWriting();
        return false;
    }
    fill(file);
    return file.commit();
}

}  // namespace

Autosave::Autosave(Stores& stores, QObject* parent) : QObject(parent), stores_(stores) {
    writer_.setMaxThreadCount(1);
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &Autosave::writeNow);
    timer_.start();
    // Clean again (saved, opened, undone): the copy is no longer needed.
    changesSubscription_ = stores_.changes.subscribe([this] {
        if (!stores_.changes.isModified()) removeCopy();
    });
}

// The removal is queued behind a write still running, so that write cannot bring the copy back.
// Waiting comes last, so both jobs are done before the members go.
Autosave::~Autosave() {
    removeCopy();
    writer_.waitForDone();
}

QString Autosave::recoveryFolder() { return dataFolder() + QStringLiteral("/recovery"); }
QString Autosave::recoveryCopyPath() { return recoveryFolder() + u'/' + kCopyName; }
QString Autosave::recoverySourcePath() { return recoveryFolder() + u'/' + kSourceName; }

void Autosave::writeNow() {
    if (!stores_.changes.isModified()) return;
    const std::uint64_t stamp = contentStamp(stores_);
    if (copyExists_ && stamp == writtenGeneration_) return;
    std::shared_ptr<const ProjectDocument> document;
    try {
        // Built here, printed on the writer: the big texts are shared, never copied.
        document = std::make_shared<const ProjectDocument>(buildProjectDocument(stores_));
    } catch (const std::exception& e) {
        diag::error("Failed to write the recovery copy:", e.what());
        return;
    }
    const QByteArray source = QString::fromStdString(stores_.editor.state().currentProjectPath.value_or(""))
                                  .toUtf8();
    writtenGeneration_ = stamp;
    copyExists_ = true;
    writer_.start([document, source] {
        if (!makePrivateFolder(recoveryFolder(), dataFolder())) {
            diag::error("Failed to write the recovery copy:", "cannot create " + recoveryFolder().toStdString());
            return;
        }
        // The source first: a copy never lies beside another project's name.
        const bool ok =
            writeAtomically(recoverySourcePath(), [&](QSaveFile& file) { file.write(source); }) &&
            writeAtomically(recoveryCopyPath(), [&](QSaveFile& file) {
                try {
                    writeProject(*document, [&](std::string_view piece) {
                        file.write(piece.data(), static_cast<qint64>(piece.size()));
                    });
                } catch (const std::exception&) {
                    file.cancelWriting();
                }
            });
        if (!ok) diag::error("Failed to write the recovery copy:", recoveryCopyPath().toStdString());
    });
}

void Autosave::waitForWrites() { writer_.waitForDone(); }

// The flag starts false, so a copy left by an earlier run is not deleted here before this run has
// queued one of its own. Clearing it at once makes repeated clean notifications queue a single
// deletion.
void Autosave::removeCopy() {
    if (!copyExists_) return;
    copyExists_ = false;
    writer_.start([] { discardLeftover(); });
}

// The copy decides whether there is something to recover; a source file alone counts for nothing.
// A source that is empty or cannot be opened still gives a copy, without its origin.
std::optional<RecoveryCopy> Autosave::leftover() {
    if (!QFileInfo::exists(recoveryCopyPath())) return std::nullopt;
    RecoveryCopy copy{recoveryCopyPath(), std::nullopt};
    QFile source(recoverySourcePath());
    if (source.open(QIODevice::ReadOnly)) {
        const QString path = QString::fromUtf8(source.readAll());
        if (!path.isEmpty()) copy.source = path.toStdString();
    }
    return copy;
}

void Autosave::discardLeftover() {
    // The copy goes first: if the run stops between the two lines, the source left behind is not
    // taken for a recovery.
    QFile::remove(recoveryCopyPath());
    QFile::remove(recoverySourcePath());
}

QString Autosave::backupFolderFor(const QString& projectPath) {
    // One folder per project: its name, and a hash of the full path to keep
    // projects of the same name apart.
    const QString absolute = QFileInfo(projectPath).absoluteFilePath();
    // Twelve hex digits are kept. "/a/hero.json" and "/b/hero.json" both start with "hero-" and
    // differ in the digits that follow.
    const QByteArray hash = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return dataFolder() + QStringLiteral("/backups/") + QFileInfo(projectPath).completeBaseName() + u'-' +
           QString::fromLatin1(hash);
}

void Autosave::backUpBeforeSave(const QString& projectPath) {
    if (!QFileInfo(projectPath).isFile()) return;
    const QString folder = backupFolderFor(projectPath);
    if (!makePrivateFolder(folder, dataFolder())) {
        diag::error("Failed to back up the project before saving:", "cannot create " + folder.toStdString());
        return;
    }
    // Names sort by time; the counter keeps saves within one millisecond apart.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString target;
    for (int n = 1; target.isEmpty() || QFileInfo::exists(target); ++n) {
        target = folder + u'/' + stamp + QStringLiteral("-%1.json").arg(n, 3, 10, QLatin1Char('0'));
    }
    // Copied into the private folder, then made private itself.
    if (!QFile::copy(projectPath, target) || !QFile::setPermissions(target, kPrivateFile)) {
        diag::error("Failed to back up the project before saving:", target.toStdString());
        return;
    }
    QDir dir(folder);
    const QStringList kept = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + kBackupsPerProject < kept.size(); ++i) dir.remove(kept[i]);
}

}  // namespace rigwell
