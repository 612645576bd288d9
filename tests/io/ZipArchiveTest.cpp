/*
 * Checks archives made by writeStoredZip from two sides: readZip goes through libzip for names,
 * bytes and checksums, while readRawHeaders picks out the header fields libzip does not report. A
 * fixed instant makes the time and date fields predictable, and dosDateTimeUtc is also tested
 * directly with it. The last test covers input for which an error must come back in place of an
 * archive.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "io/ZipArchive.h"
#include "io/ZipArchiveTestReading.h"

using namespace rigwell;
using rigwell::testing::readRawHeaders;
using rigwell::testing::readZip;

namespace {

// 2024-03-05 13:45:31 UTC.
std::chrono::system_clock::time_point sampleInstant() {
    using namespace std::chrono;
    // The odd second shows the two-second steps of DOS time: 31 is stored as 15.
    return sys_days{year{2024} / March / 5} + hours{13} + minutes{45} + seconds{31};
}

}  // namespace

TEST(ZipArchive, EntriesReadBackStoredInOrderWithTheirBytes) {
    const std::string json = "{\"a\": 1}";
    // The explicit length keeps the zero bytes; without it the string would end at the first one,
    // after 8 bytes.
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    const std::string check = "123456789";  // CRC-32 check value 0xCBF43926
    const auto zip = writeStoredZip({{"skeleton.json", json}, {"img/photo.png", binary}, {"check.txt", check}});
    ASSERT_TRUE(zip.ok()) << zip.error();

    std::string failure;
    const auto entries = readZip(zip.value(), &failure);
    // Checked apart from the entry count, because an entry whose read fails midway is still added
    // to the list.
    ASSERT_EQ(failure, "");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "skeleton.json");
    EXPECT_EQ(entries[1].name, "img/photo.png");
    EXPECT_EQ(entries[2].name, "check.txt");
    EXPECT_EQ(entries[0].data, json);
    EXPECT_EQ(entries[1].data, binary);
    EXPECT_EQ(entries[2].data, check);
    for (const auto& e : entries) {
        EXPECT_EQ(e.method, ZIP_CM_STORE) << e.name;
        EXPECT_EQ(e.compressedSize, e.data.size()) << e.name;
    }
    EXPECT_EQ(entries[2].crc, 0xCBF43926u);
}

TEST(ZipArchive, HeaderFieldsAreTheStoredMsDosForm) {
    const std::string body = "x";
    const auto zip = writeStoredZip({{"plain.txt", body}, {"ünï.png", body}}, sampleInstant());
    ASSERT_TRUE(zip.ok()) << zip.error();
    const auto raw = readRawHeaders(zip.value());
    // Both counts are asserted first, since the loops below would pass on empty lists.
    ASSERT_EQ(raw.local.size(), 2u);
    ASSERT_EQ(raw.central.size(), 2u);
    EXPECT_EQ(raw.archiveCommentLength, 0);
    EXPECT_FALSE(raw.hasZip64EndRecord);

    // 13:45:31 -> 13*2048 + 45*32 + 15; 2024-03-05 -> 44*512 + 3*32 + 5.
    const std::uint16_t time = 28079, date = 22629;
    // Local and central headers repeat these fields, so both copies must hold the same values.
    for (const auto* list : {&raw.local, &raw.central}) {
        for (const auto& h : *list) {
            const bool ascii = h.name == "plain.txt";
            EXPECT_EQ(h.versionNeeded, 10) << h.name;
            EXPECT_EQ(h.method, 0) << h.name;
            EXPECT_EQ(h.flags, ascii ? 0 : 0x0800) << h.name;  // bit 11 only outside ASCII; never bit 3
            EXPECT_EQ(h.time, time) << h.name;
            EXPECT_EQ(h.date, date) << h.name;
            EXPECT_EQ(h.crc, 0x8CDC1683u) << h.name;  // CRC-32 of "x"
        }
    }
    for (const auto& h : raw.central) {
        // Only the high byte is compared; the low byte is left open.
        EXPECT_EQ(h.versionMadeBy >> 8, 0) << "MS-DOS attribute scheme";
        EXPECT_EQ(h.internalAttributes, 0);
        EXPECT_EQ(h.externalAttributes, 0u);
        EXPECT_EQ(h.commentLength, 0);
        EXPECT_EQ(h.extraLength, 0) << "no ZIP64 or other extra field for small stored entries";
    }
    // The loop treats any name but plain.txt as non-ASCII, so the exact name bytes are checked
    // here.
    EXPECT_EQ(raw.local[1].name, "ünï.png");
}

TEST(ZipArchive, DosTimeUsesTheUtcClockAndStaysInTheDosCalendar) {
    using namespace std::chrono;
    const DosDateTime sample = dosDateTimeUtc(sampleInstant());
    EXPECT_EQ(sample.time, 28079);
    EXPECT_EQ(sample.date, 22629);
    // Before 1980 the DOS calendar has nothing: its first day.
    const DosDateTime early = dosDateTimeUtc(sys_days{year{1970} / January / 2});
    // Year 0 counts from 1980, so only month 1 and day 1 remain: 32 + 1 = 33.
    EXPECT_EQ(early.date, (1 << 5) | 1);
    EXPECT_EQ(early.time, 0);
}

TEST(ZipArchive, RefusesWhatItCannotWriteFaithfully) {
    const std::string body = "x";
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
    };
    // The byte 0xFF never occurs in UTF-8, which makes the last name invalid whatever surrounds
    // it.
    const Case cases[] = {
        {"no entries", {}},
        {"a repeated name", {{"a.png", body}, {"a.png", body}}},
        {"a name that is not UTF-8", {{std::string("bad\xff.png"), body}}},
    };
    for (const auto& c : cases) {
        const auto zip = writeStoredZip(c.entries);
        // These checks do not stop the test, so each case runs and is named in its message.
        EXPECT_FALSE(zip.ok()) << c.what;
        EXPECT_FALSE(zip.error().empty()) << c.what;
    }
}
