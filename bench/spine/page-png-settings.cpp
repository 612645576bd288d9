// Times FFmpeg's PNG encoder on the texture pages of a Spine package, for
// every row filter and a range of deflate levels: per setting, the median
// over RUNS rounds of the time to encode the pages one after another and of
// the largest page alone (what pages encoded side by side wait for), and the
// pages' bytes. Every setting's files are decoded again and must give the
// same pixels.
//
//   rigwell-page-png-settings PACKAGE.zip RUNS [LEVELS, e.g. 1,2,3,4,6]
#include <QGuiApplication>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "io/ZipArchiveTestReading.h"
#include "media/PngEncoder.h"

using namespace rigwell;

namespace {

// Decodes the package's PNG pages once, then encodes them again under each pairing of row filter
// and deflate level and prints one line of medians per pairing. The pages stay in memory as RGBA
// pixels, which serve both as the encoder's input and as the reference for the check of its
// output. An encoding error or a pixel mismatch ends the run with exit code 1, after the lines
// already printed.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // Needs at least one value. An even count averages the two middle ones: 1, 2, 4, 9 gives (2 +
    // 4) / 2 = 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: rigwell-page-png-settings PACKAGE.zip RUNS [LEVELS]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // Text that is not a number reads as 0 and is raised to one round, so the medians have a value
    // to work on.
    const int runs = std::max(1, std::atoi(argv[2]));
    std::vector<int> levels{1, 2, 3, 4, 6};
    if (argc > 3) {
        levels.clear();
        std::stringstream list(argv[3]);
        // Each item must begin with a number, since std::stoi throws on anything else, an empty
        // item between two commas included.
        for (std::string item; std::getline(list, item, ',');) levels.push_back(std::stoi(item));
    }
    std::vector<QImage> pages;
    std::size_t largest = 0;
    for (const auto& entry : rigwell::testing::readZip(file.readAll())) {
        if (!entry.name.ends_with(".png")) continue;
        // One fixed pixel format for all pages, so that the comparison after encoding sets like
        // against like.
        pages.push_back(QImage::fromData(QByteArray(entry.data.data(), static_cast<qsizetype>(entry.data.size())), "PNG")
                            .convertToFormat(QImage::Format_RGBA8888));
        // Compares pixel counts, not file sizes. The first page is measured against itself, so the
        // index is valid from the start, and of equal pages the earlier one stays.
        if (pages.back().width() * pages.back().height() > pages[largest].width() * pages[largest].height())
            largest = pages.size() - 1;
    }
    if (pages.empty()) {
        std::fprintf(stderr, "%s holds no pages\n", argv[1]);
        return 1;
    }
    std::printf("%zu pages, the largest %d x %d; medians of %d rounds\n", pages.size(), pages[largest].width(),
                pages[largest].height(), runs);
    std::printf("  %-6s %5s %12s %12s %14s\n", "filter", "level", "all pages s", "largest s", "bytes");
    const PngRowFilter filters[] = {PngRowFilter::None,    PngRowFilter::Sub,   PngRowFilter::Up,
                                    PngRowFilter::Average, PngRowFilter::Paeth, PngRowFilter::Mixed};
    for (PngRowFilter filter : filters) {
        for (int level : levels) {
            // One encoder serves all rounds and pages of a setting, and making it is not timed.
            PngEncoder encoder({filter, level});
            std::vector<double> all, big;
            std::size_t bytes = 0;
            for (int r = 0; r < runs; ++r) {
                double sum = 0;
                // Reset each round, so the printed size is that of one set of pages and not the
                // sum over the rounds.
                bytes = 0;
                for (std::size_t p = 0; p < pages.size(); ++p) {
                    QByteArray png;
                    const auto start = std::chrono::steady_clock::now();
                    if (auto done = encoder.encode(pages[p], png); !done) {
                        std::fprintf(stderr, "%s\n", done.error().c_str());
                        return 1;
                    }
                    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    sum += s;
                    // The largest page is not encoded a second time; its share of the round is
                    // noted here.
                    if (p == largest) big.push_back(s);
                    bytes += static_cast<std::size_t>(png.size());
                    // Checked in the first round only, and after the time was taken, so decoding
                    // does not count towards the figures.
                    if (r == 0 && QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888) != pages[p]) {
                        std::fprintf(stderr, "%s level %d: page %zu reads back different pixels\n",
                                     pngRowFilterName(filter), level, p);
                        return 1;
                    }
                }
                all.push_back(sum);
            }
            // The two medians are taken separately and may come from different rounds.
            std::printf("  %-6s %5d %12.4f %12.4f %14zu\n", pngRowFilterName(filter), level, median(all), median(big),
                        bytes);
        }
    }
    return 0;
}
