/*
 * Builds a whole ZIP archive in memory through libzip and returns its bytes. writeStoredZip has
 * checkLimits turn away unsuitable input, then addEntry queues each entry with one shared DOS time
 * stamp. The output is produced only in zip_close, which writes it into a memory source that
 * readSource copies out. Smart pointers hold the archive and the source, so an early return
 * discards both.
 */
#include "io/ZipArchive.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <set>

namespace rigwell {

namespace {

// Local header (30) + central header (46) + end record (22) are what an entry
// costs besides its name and bytes; beyond 4 GiB libzip would switch to ZIP64.
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint64_t kCentralHeaderSize = 46;
constexpr std::uint64_t kEndRecordSize = 22;
// A 32-bit size field holding 0xFFFFFFFF is itself the ZIP64 mark, so the checks use >= and refuse
// that exact value too; 0xFFFF does the same for the entry count.
constexpr std::uint64_t kZip32Limit = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxEntries = 0xFFFF;

// Copies the text, because libzip's message belongs to the error object and goes with
// zip_error_fini.
std::string libzipMessage(zip_error_t* error) {
    return zip_error_strerror(error);
}

std::string archiveMessage(zip_t* archive) {
    return libzipMessage(zip_get_error(archive));
}

struct SourceDeleter {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceDeleter>;

// zip_discard frees the archive without writing anything.
struct ArchiveDeleter {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDeleter>;

Result<QByteArray> failure(std::string message) { return Result<QByteArray>::failure(std::move(message)); }

std::optional<std::string> checkLimits(const std::vector<ZipEntry>& entries) {
    if (entries.empty()) return "an archive needs at least one entry";
    if (entries.size() >= kMaxEntries) return "too many entries for a ZIP archive without ZIP64 records";
    std::set<std::string_view> names;
    std::uint64_t total = kEndRecordSize;
    for (const ZipEntry& entry : entries) {
        if (!names.insert(entry.name).second) return "two entries named \"" + entry.name + "\"";
        if (entry.name.size() > 0xFFFF) return "entry name too long: \"" + entry.name.substr(0, 64) + "...\"";
        if (entry.data.size() >= kZip32Limit) return "entry \"" + entry.name + "\" is too large for a ZIP archive without ZIP64 records";
        // The name counts twice, for the local and the central header. A single entry "a.png" of
        // 100 bytes gives 22 + 30 + 46 + 10 + 100 = 208. Testing the sum after each entry keeps it
        // far from 64-bit overflow.
        total += kLocalHeaderSize + kCentralHeaderSize + 2 * entry.name.size() + entry.data.size();
        if (total >= kZip32Limit) return "the archive is too large for ZIP without ZIP64 records";
    }
    return std::nullopt;
}

std::optional<std::string> addEntry(zip_t* archive, const ZipEntry& entry, DosDateTime stamp) {
    // The final 0 leaves the bytes with the caller: libzip neither copies nor frees them and reads
    // them in zip_close, so entry.data must stay valid until then.
    zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    if (!data) return "cannot add \"" + entry.name + "\": " + archiveMessage(archive);
    // UTF-8 flag: ASCII names stay unmarked, others get general-purpose bit 11.
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes over the source only on success; after a failure it is still ours to
        // free.
        zip_source_free(data);
        return "cannot add \"" + entry.name + "\": " + archiveMessage(archive);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_DOS, 0) != 0 ||
        zip_file_set_dostime(archive, i, stamp.time, stamp.date, 0) != 0) {
        return "cannot set up \"" + entry.name + "\": " + archiveMessage(archive);
    }
    return std::nullopt;
}

// Reads back everything libzip wrote into the in-memory source.
Result<QByteArray> readSource(zip_source_t* source) {
    if (zip_source_open(source) != 0) return failure("cannot read the archive: " + libzipMessage(zip_source_error(source)));
    // Errors from here on are collected instead of returned, so that zip_source_close runs on both
    // outcomes.
    std::optional<std::string> problem;
    QByteArray bytes;
    const bool positioned = zip_source_seek(source, 0, SEEK_END) == 0;
    const zip_int64_t size = positioned ? zip_source_tell(source) : -1;
    if (size < 0 || zip_source_seek(source, 0, SEEK_SET) != 0) {
        problem = libzipMessage(zip_source_error(source));
    } else {
        bytes.resize(static_cast<qsizetype>(size));
        zip_int64_t done = 0;
        // One read may deliver less than asked, so this repeats until the measured size is
        // reached.
        while (done < size) {
            const zip_int64_t n = zip_source_read(source, bytes.data() + done, static_cast<zip_uint64_t>(size - done));
            if (n <= 0) {
                problem = libzipMessage(zip_source_error(source));
                break;
            }
            done += n;
        }
    }
    zip_source_close(source);
    if (problem) return failure("cannot read the archive: " + *problem);
    return Result<QByteArray>::success(std::move(bytes));
}

}  // namespace

DosDateTime dosDateTimeUtc(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    // The fallback is midnight on 1 January 1980, the earliest DOS date: 1 * 32 + 1 = 33. A date
    // field of 0 would name month 0 and day 0.
    if (!gmtime_r(&seconds, &utc)) return {0, (1 << 5) | 1};
    // The DOS calendar covers 1980 to 2107 only.
    int year = utc.tm_year + 1900;
    if (year < 1980) return {0, (1 << 5) | 1};
    if (year > 2107) year = 2107;
    DosDateTime out;
    // Seconds are kept in steps of two: 13:45:30 gives 13 * 2048 + 45 * 32 + 15 = 28079. The date
    // 2024-03-15 gives 44 * 512 + 3 * 32 + 15 = 22639.
    out.time = static_cast<std::uint16_t>(utc.tm_hour * 2048 + utc.tm_min * 32 + utc.tm_sec / 2);
    out.date = static_cast<std::uint16_t>((year - 1980) * 512 + (utc.tm_mon + 1) * 32 + utc.tm_mday);
    return out;
}

Result<QByteArray> writeStoredZip(const std::vector<ZipEntry>& entries, std::chrono::system_clock::time_point modified) {
    if (auto problem = checkLimits(entries)) return failure(*problem);

    zip_error_t error;
    zip_error_init(&error);
    SourcePtr memory(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!memory) {
        std::string message = libzipMessage(&error);
        zip_error_fini(&error);
        return failure("cannot create the archive: " + message);
    }
    // A successful open hands our one reference to the archive; after a failure it stays with
    // `memory`, which frees it.
    ArchivePtr archive(zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        std::string message = libzipMessage(&error);
        zip_error_fini(&error);
        return failure("cannot create the archive: " + message);
    }
    zip_error_fini(&error);
    // The archive now owns the source; keep it alive past zip_close to read it back.
    zip_source_keep(memory.get());

    const DosDateTime stamp = dosDateTimeUtc(modified);
    for (const ZipEntry& entry : entries) {
        if (auto problem = addEntry(archive.get(), entry, stamp)) return failure(*problem);
    }
    // When this fails the archive still exists, so its message can be read before ArchivePtr
    // discards it.
    if (zip_close(archive.get()) != 0) return failure("cannot write the archive: " + archiveMessage(archive.get()));
    archive.release();  // zip_close freed it
    return readSource(memory.get());
}

}  // namespace rigwell
