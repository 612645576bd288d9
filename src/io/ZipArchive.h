#pragma once

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace rigwell {

// One file of an archive: its path inside the archive (UTF-8) and its bytes.
// The bytes are only viewed; they must outlive the writeStoredZip call.
struct ZipEntry {
    std::string name;
    std::string_view data;
};

// MS-DOS time and date fields for the given instant, read on the UTC clock.
struct DosDateTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};
DosDateTime dosDateTimeUtc(std::chrono::system_clock::time_point when);

// Builds a ZIP archive in memory with libzip: the entries in the given order,
// all stored uncompressed with their CRC-32, the MS-DOS attribute scheme,
// attributes 0, no comments, no encryption, no data descriptors and no ZIP64
// records. Names outside ASCII are marked as UTF-8 (general-purpose bit 11);
// libzip adds no Unicode-path extra field beside that flag, and always
// writes its own version (6.3) as "version made by".
// Every entry carries `modified` as its DOS time and date (UTC).
// Fails on an empty list, a repeated name, a name that is not UTF-8, or an
// archive that would need ZIP64.
Result<QByteArray> writeStoredZip(const std::vector<ZipEntry>& entries,
                                  std::chrono::system_clock::time_point modified = std::chrono::system_clock::now());

}  // namespace rigwell
