#pragma once

// Reading archives back in tests: through libzip (names, method, CRC, bytes)
// and by the raw header fields that libzip does not report.

#include <QByteArray>
#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rigwell::testing {

struct ReadEntry {
    std::string name;
    std::string data;
    int method = -1;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
};

// Every entry, read to its end (libzip checks the CRC-32 then); an empty list
// and a failure when the archive cannot be opened or an entry not read.
inline std::vector<ReadEntry> readZip(const QByteArray& bytes, std::string* failure = nullptr) {
    std::vector<ReadEntry> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        if (failure) *failure = zip_error_strerror(&error);
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return {};
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        ReadEntry entry{st.name, {}, st.comp_method, st.crc, st.comp_size};
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            if (failure) *failure = zip_strerror(archive);
            break;
        }
        char buffer[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) entry.data.append(buffer, static_cast<std::size_t>(n));
        if (n < 0 && failure) *failure = zip_file_strerror(file);
        zip_fclose(file);
        out.push_back(std::move(entry));
    }
    zip_close(archive);
    return out;
}

struct RawHeader {
    std::uint16_t versionMadeBy = 0;  // central only
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;      // central only
    std::uint16_t internalAttributes = 0;  // central only
    std::uint32_t externalAttributes = 0;  // central only
    std::string name;
};

struct RawArchive {
    std::vector<RawHeader> local;
    std::vector<RawHeader> central;
    std::uint16_t archiveCommentLength = 0;
    bool hasZip64EndRecord = false;
    std::size_t localDataEnd = 0;  // where the central directory starts
};

inline std::uint16_t le16(const QByteArray& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
inline std::uint32_t le32(const QByteArray& b, std::size_t at) {
    return static_cast<std::uint32_t>(le16(b, at)) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

// Walks the local headers from the start and the central directory from the
// end record. Assumes no data descriptors: a local header's sizes are real.
inline RawArchive readRawHeaders(const QByteArray& b) {
    RawArchive raw;
    std::size_t at = 0;
    while (at + 30 <= static_cast<std::size_t>(b.size()) && le32(b, at) == 0x04034b50) {
        RawHeader h;
        h.versionNeeded = le16(b, at + 4);
        h.flags = le16(b, at + 6);
        h.method = le16(b, at + 8);
        h.time = le16(b, at + 10);
        h.date = le16(b, at + 12);
        h.crc = le32(b, at + 14);
        const std::uint32_t compressed = le32(b, at + 18);
        const std::uint16_t nameLength = le16(b, at + 26);
        h.extraLength = le16(b, at + 28);
        h.name = b.mid(static_cast<qsizetype>(at + 30), nameLength).toStdString();
        raw.local.push_back(h);
        at += 30 + nameLength + h.extraLength + compressed;
    }
    raw.localDataEnd = at;
    const std::size_t end = static_cast<std::size_t>(b.size()) - 22;
    raw.archiveCommentLength = le16(b, end + 20);
    raw.hasZip64EndRecord = b.contains(QByteArray("PK\x06\x06", 4)) || b.contains(QByteArray("PK\x06\x07", 4));
    at = le32(b, end + 16);
    while (at + 46 <= end && le32(b, at) == 0x02014b50) {
        RawHeader h;
        h.versionMadeBy = le16(b, at + 4);
        h.versionNeeded = le16(b, at + 6);
        h.flags = le16(b, at + 8);
        h.method = le16(b, at + 10);
        h.time = le16(b, at + 12);
        h.date = le16(b, at + 14);
        h.crc = le32(b, at + 16);
        const std::uint16_t nameLength = le16(b, at + 28);
        h.extraLength = le16(b, at + 30);
        h.commentLength = le16(b, at + 32);
        h.internalAttributes = le16(b, at + 36);
        h.externalAttributes = le32(b, at + 38);
        h.name = b.mid(static_cast<qsizetype>(at + 46), nameLength).toStdString();
        raw.central.push_back(h);
        at += 46 + nameLength + h.extraLength + h.commentLength;
    }
    return raw;
}

// The archive with every time and date field (local and central headers)
// set to 0: the only bytes two exports made at different moments may differ in.
inline QByteArray withoutTimeStamps(QByteArray b) {
    const RawArchive raw = readRawHeaders(b);
    auto clear = [&b](std::size_t at) {
        for (std::size_t i = 0; i < 4; ++i) b[static_cast<qsizetype>(at + i)] = 0;
    };
    std::size_t at = 0;
    for (std::size_t i = 0; i < raw.local.size(); ++i) {
        clear(at + 10);
        at += 30 + le16(b, at + 26) + le16(b, at + 28) + le32(b, at + 18);
    }
    at = le32(b, static_cast<std::size_t>(b.size()) - 22 + 16);
    for (std::size_t i = 0; i < raw.central.size(); ++i) {
        clear(at + 12);
        at += 46 + le16(b, at + 28) + le16(b, at + 30) + le16(b, at + 32);
    }
    return b;
}

}  // namespace rigwell::testing
