#include "host/PathFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <type_traits>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#endif

#include "host/LargeText.h"

namespace rigwell {

namespace {

constexpr qint64 kMaxTextFileBytes = qint64{2} << 30;
constexpr std::size_t kTextReadAhead = 64;

QString qpath(const std::string& path) { return QString::fromStdString(path); }

std::string failureText(const std::string& what, const std::string& path, const QString& reason) {
    return what + " " + path + ": " + reason.toStdString();
}

// Reads the whole file into `Buffer` (QByteArray or std::string) in one piece.
template <class Buffer>
Result<Buffer> readWhole(const std::string& path, qint64 limit, bool dropByteOrderMark = false) {
    QFile file(qpath(path));
    if (!file.open(QIODevice::ReadOnly)) return Result<Buffer>::failure(failureText("Could not read", path, file.errorString()));
    // Skipped before reading, rather than cut from a large text afterwards.
    if (dropByteOrderMark && file.peek(3) == QByteArrayView("\xEF\xBB\xBF")) file.skip(3);
    const qint64 size = file.size() - file.pos();
    if (limit > 0 && size > limit)
        return Result<Buffer>::failure("Could not read " + path + ": the file is " +
                                       std::to_string((size + (1 << 20) - 1) >> 20) + " MB, larger than the " +
                                       std::to_string(limit >> 20) + " MB a file may be");
    Buffer bytes;
    if constexpr (std::is_same_v<Buffer, std::string>) {
        // Spare room past the end lets a parser that reads ahead in blocks
        // take the text where it lies instead of copying it.
        reserveLargeText(bytes, static_cast<std::size_t>(size) + kTextReadAhead);
    }
    bytes.resize(static_cast<decltype(bytes.size())>(size));
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(bytes.data() + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    if (file.error() != QFileDevice::NoError)
        return Result<Buffer>::failure(failureText("Could not read", path, file.errorString()));
    bytes.resize(static_cast<decltype(bytes.size())>(got));  // the file shrank while we read
    return Result<Buffer>::success(std::move(bytes));
}

// The byte-order mark is already gone. Well-formed UTF-8 is checked piece by piece and passed on untouched, so a
// large text costs no second copy; damaged text is rebuilt by the decoder,
// which puts U+FFFD in place of the bad bytes.
std::string decodeUtf8(std::string bytes) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<QChar> scratch(kPiece);
    bool wellFormed = true;
    for (std::size_t at = 0; at < bytes.size() && wellFormed;) {
        std::size_t end = std::min(bytes.size(), at + kPiece);
        // Cut where a character starts, so no sequence is split between pieces.
        for (int back = 0; back < 3 && end < bytes.size() && end > at + 1 &&
                           (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        QStringDecoder piece(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        piece.appendToBuffer(scratch.data(), QByteArrayView(bytes.data() + at, qsizetype(end - at)));
        wellFormed = !piece.hasError();
        at = end;
    }
    if (wellFormed) return bytes;
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
}

// Writes `produce`'s pieces to a temporary file beside `path`, flushes it and
// renames it over `path`. `replaced`, when given, is left holding the file the
// write replaces, open: the system then frees the old file's blocks when it
// closes rather than inside the rename, tens of milliseconds for a large
// project. The callers close it after the answer has gone. (Unix only:
// elsewhere an open file cannot be replaced.)
Result<void> writeWhole(const std::string& path, const TextProducer& produce, QFile* replaced) {
    QSaveFile file(qpath(path));
    if (!file.open(QIODevice::WriteOnly))
        return Result<void>::failure(failureText("Could not write", path, file.errorString()));
    // Every few megabytes the written part is handed to the disk, so the flush
    // at commit waits for the last part only rather than for the whole file.
    constexpr qint64 kHandOver = 8 << 20;
    qint64 written = 0;
    qint64 handedOver = 0;
    bool failed = false;
    const TextPieces write = [&](std::string_view piece) {
        if (failed || piece.empty()) return;
        const auto size = static_cast<qint64>(piece.size());
        if (file.write(piece.data(), size) != size) {
            failed = true;
            return;
        }
        written += size;
#if defined(Q_OS_LINUX)
        if (written - handedOver >= kHandOver && file.flush()) {
            (void)sync_file_range(file.handle(), handedOver, written - handedOver, SYNC_FILE_RANGE_WRITE);  // advice
            handedOver = written;
        }
#endif
    };
    try {
        produce(write);
    } catch (const std::exception& e) {
        file.cancelWriting();
        return Result<void>::failure(failureText("Could not write", path, QString::fromUtf8(e.what())));
    }
    if (failed) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Result<void>::failure(failureText("Could not write", path, reason));
    }
#if defined(Q_OS_UNIX)
    if (replaced) {
        replaced->setFileName(qpath(path));
        (void)replaced->open(QIODevice::ReadOnly);  // a new file has nothing to keep
    }
#else
    (void)replaced;
#endif
    if (!file.commit()) return Result<void>::failure(failureText("Could not write", path, file.errorString()));
    return Result<void>::success();
}

}  // namespace

Result<QByteArray> readFileAt(const std::string& path) { return readWhole<QByteArray>(path, 0); }

Result<std::string> readTextFileAt(const std::string& path) {
    auto bytes = readWhole<std::string>(path, kMaxTextFileBytes, true);
    if (!bytes) return Result<std::string>::failure(bytes.error());
    return Result<std::string>::success(decodeUtf8(std::move(bytes).value()));
}

Result<void> writeTextFileAt(const std::string& path, const TextProducer& produce, QFile* replaced) {
    return writeWhole(path, produce, replaced);
}

Result<void> writeFileAt(const std::string& path, const QByteArray& bytes) {
    return writeWhole(
        path,
        [&bytes](const TextPieces& write) {
            write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        },
        nullptr);
}

}  // namespace rigwell
