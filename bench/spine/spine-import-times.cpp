// Times the Spine import of a package's skeleton, in process, JSON against
// binary: reading skeleton.json into a project document, reading
// skeleton.skel into the JSON form alone, the .skel's whole read (that, its
// text, and the same JSON reading), and the whole import of each with its
// atlas (every region cut from its page and encoded). Prints the median of
// RUNS of each and the two files' sizes.
//
//   rigwell-spine-import-times FOLDER RUNS     (FOLDER holds skeleton.json,
//                                               skeleton.skel and the atlas)
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/JsonWriter.h"
#include "io/SpineBinaryReader.h"
#include "io/SpineImport.h"
#include "media/SpineImportPackage.h"

using namespace rigwell;

namespace {

double medianSeconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

std::string contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll().toStdString();
}

[[noreturn]] void fail(const std::string& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: rigwell-spine-import-times FOLDER RUNS\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = std::max(1, std::atoi(argv[2]));
    const std::string jsonPath = (folder + "/skeleton.json").toStdString();
    const std::string skelPath = (folder + "/skeleton.skel").toStdString();
    const std::string json = contentOf(QString::fromStdString(jsonPath));
    const std::string skel = contentOf(QString::fromStdString(skelPath));
    std::printf("skeleton.json %zu bytes, skeleton.skel %zu bytes, %d runs, medians:\n", json.size(), skel.size(), runs);

    const double readJson = medianSeconds(runs, [&] {
        if (auto read = readSpineSkeletonJson(json); !read) fail(read.error());
    });
    const double readBinary = medianSeconds(runs, [&] {
        if (auto read = readSpineBinary(skel, "skeleton.skel"); !read) fail(read.error());
    });
    const double readBinaryWhole = medianSeconds(runs, [&] {
        auto tree = readSpineBinary(skel, "skeleton.skel");
        if (!tree) fail(tree.error());
        if (auto read = readSpineSkeletonJson(toJsonText(tree.value(), JsonStyle::Compact)); !read) fail(read.error());
    });
    const double importJson = medianSeconds(runs, [&] {
        if (auto imported = importSpineSkeleton(jsonPath); !imported) fail(imported.error());
    });
    const double importBinary = medianSeconds(runs, [&] {
        if (auto imported = importSpineSkeleton(skelPath); !imported) fail(imported.error());
    });
    std::printf("  skeleton.json read into a document           %9.3f ms\n", readJson * 1e3);
    std::printf("  skeleton.skel read into the JSON form         %9.3f ms\n", readBinary * 1e3);
    std::printf("  skeleton.skel read into a document            %9.3f ms (%.2fx the JSON)\n", readBinaryWhole * 1e3,
                readBinaryWhole / readJson);
    std::printf("  import of skeleton.json with its atlas        %9.3f ms\n", importJson * 1e3);
    std::printf("  import of skeleton.skel with its atlas        %9.3f ms (%.2fx the JSON)\n", importBinary * 1e3,
                importBinary / importJson);
    return 0;
}
