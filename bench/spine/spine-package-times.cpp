// Times the Spine package of a project, in process, the way each export
// builds it: the one page per image package (what the export wrote before
// packing) against the packed one, JSON only and JSON plus binary, in turns.
// Prints, per form, the median of RUNS builds and the pages and bytes it writes, and
// leaves the packages in OUT-FOLDER (plain.zip, packed.zip, both.zip). The
// time to open the project, which export-spine adds to either, is printed too.
//
//   rigwell-spine-package-times PROJECT.json RUNS OUT-FOLDER
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "media/SpineGamePackage.h"

using namespace rigwell;

namespace {

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

double seconds(const std::function<void()>& build) {
    const auto start = std::chrono::steady_clock::now();
    build();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The medians of RUNS builds of each form, taken in turns (one of each per
// round), so a machine that gets busier or quieter meanwhile weighs on all alike.
std::vector<double> interleavedMedians(int runs, const std::vector<std::function<void()>>& builds) {
    std::vector<std::vector<double>> times(builds.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t b = 0; b < builds.size(); ++b) times[b].push_back(seconds(builds[b]));
    std::vector<double> out;
    for (auto& t : times) out.push_back(median(std::move(t)));
    return out;
}

void save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A PNG's width times height, from its header.
std::size_t pixelsOf(const std::string& png) {
    if (png.size() < 24) return 0;
    const auto word = [&](std::size_t at) {
        std::size_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return word(16) * word(20);
}

// Pages: the archive's PNG entries; their bytes and the texture pixels they take.
void describe(const char* form, double seconds, const QByteArray& zip) {
    std::size_t pages = 0, pageBytes = 0, pixels = 0;
    for (const auto& entry : rigwell::testing::readZip(zip)) {
        if (entry.name.size() > 4 && entry.name.ends_with(".png")) {
            ++pages;
            pageBytes += entry.data.size();
            pixels += pixelsOf(entry.data);
        }
    }
    std::printf("  %-28s median %8.4f s   %3zu pages (%zu bytes, %.2f Mpixels)   package %zu bytes\n", form, seconds,
                pages, pageBytes, static_cast<double>(pixels) / 1e6, static_cast<std::size_t>(zip.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: rigwell-spine-package-times PROJECT.json RUNS OUT-FOLDER\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[2]));
    const QString out = QString::fromLocal8Bit(argv[3]);
    auto document = readProjectFile(argv[1]);
    if (!document) {
        std::fprintf(stderr, "%s\n", document.error().c_str());
        return 1;
    }
    const ProjectDocument& doc = document.value();
    // What the command-line tool does before either build: read and check the file.
    std::vector<double> openTimes;
    for (int i = 0; i < runs; ++i) openTimes.push_back(seconds([&] { (void)readProjectFile(argv[1]); }));
    const double openTime = median(std::move(openTimes));

    QByteArray plain, packed, both;
    SpineExportSettings json;
    SpineExportSettings binary;
    binary.format = SpineSkeletonFormat::Both;
    auto check = buildGameSpinePackage(doc, binary);
    if (!check) {
        std::fprintf(stderr, "%s\n", check.error().c_str());
        return 1;
    }
    const std::vector<double> times = interleavedMedians(
        runs, {[&] { plain = buildSpinePackage(doc).value(); },
               [&] { packed = buildGameSpinePackage(doc, json).value().bytes; },
               [&] { both = buildGameSpinePackage(doc, binary).value().bytes; }});
    const double plainTime = times[0], packedTime = times[1], bothTime = times[2];
    std::printf("%s (%d runs each)\n", argv[1], runs);
    describe("one page per image (before)", plainTime, plain);
    describe("packed, JSON", packedTime, packed);
    describe("packed, JSON and binary", bothTime, both);
    std::printf("  packed / before: %.2f x the time, %.2f x the bytes\n", packedTime / plainTime,
                static_cast<double>(packed.size()) / static_cast<double>(plain.size()));
    std::printf("  with opening the project (median %.4f s) as export-spine does: %.4f s against %.4f s, %.2f x\n",
                openTime, openTime + packedTime, openTime + plainTime, (openTime + packedTime) / (openTime + plainTime));
    std::printf("  report: %s\n", spinePackageReportText(check.value().report).c_str());
    save(out + "/plain.zip", plain);
    save(out + "/packed.zip", packed);
    save(out + "/both.zip", both);
    return 0;
}
