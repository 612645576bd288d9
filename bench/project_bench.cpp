#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <unistd.h>
#include <random>

#include "app/DocumentFlows.h"
#include "host/HostServices.h"
#include "io/JsonTree.h"
#include "io/JsonTreeWalk.h"
#include "io/ProjectFile.h"
#include "LargeProject.h"
#include "model/Stores.h"
#include "render/ImageCache.h"
#include "support/StoreAccess.h"

namespace {

using namespace rigwell;
using bench::fillLargeProject;

// Every dialog answers the one benchmark file, as if the user picked it.
class FixedPathDesktop : public NativeDesktop {
public:
    explicit FixedPathDesktop(std::string path) : path_(std::move(path)) {}
    void openFileDialog(const OpenDialogOptions&, std::function<void(std::vector<std::string>)> done) override {
        done({path_});
    }
    void saveFileDialog(const SaveDialogOptions&, std::function<void(std::optional<std::string>)> done) override {
        done(path_);
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    bool openPath(const std::string&) override { return false; }

    std::vector<std::string> messages;

private:
    std::string path_;
};

struct ProjectFixture {
    QTemporaryDir dir;
    std::string path = dir.filePath(QStringLiteral("large.json")).toStdString();
    FixedPathDesktop* desktop = new FixedPathDesktop(path);
    HostServices host{std::unique_ptr<NativeDesktop>(desktop)};
    Stores stores;

    ProjectFixture() {
        fillLargeProject(stores);
        // The first save goes through the dialog, which permits the path.
        save(true);
    }

    // Sleeps in the event loop (no busy waiting) until the command answers.
    template <class Command>
    bool run(Command command) {
        QEventLoop loop;
        bool finished = false;
        std::optional<std::string> path;
        command([&](std::optional<std::string> p) {
            path = std::move(p);
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        if (!finished) loop.exec();
        return path.has_value();
    }

    bool save(bool saveAs) {
        return run([&](auto done) { saveProject(stores, host, saveAs, done); });
    }
    bool open() {
        return run([&](auto done) { openProject(stores, host, done); });
    }

    std::int64_t fileSize() const { return QFileInfo(QString::fromStdString(path)).size(); }
};

// Ctrl+S with a current path: build, serialise, write crash-safe.
void BM_SaveProject(benchmark::State& state) {
    ProjectFixture fixture;
    for (auto _ : state) {
        if (!fixture.save(false)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * fixture.fileSize());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open: read, decode, parse, check, replace the stores.
void timeOpening(benchmark::State& state) {
    ProjectFixture fixture;
    for (auto _ : state) {
        if (!fixture.open()) state.SkipWithError("open failed");
    }
    state.SetBytesProcessed(state.iterations() * fixture.fileSize());
}

// With the JSON walk built for this processor.
void BM_OpenProject(benchmark::State& state) {
    state.SetLabel(bestJsonWalk().kernel);
    setCurrentJsonWalk(bestJsonWalk());
    timeOpening(state);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the walk every processor runs, for the side-by-side figure.
void BM_OpenProjectBaselineWalk(benchmark::State& state) {
    setCurrentJsonWalk(baselineJsonWalk());
    timeOpening(state);
    setCurrentJsonWalk(bestJsonWalk());
}
BENCHMARK(BM_OpenProjectBaselineWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The in-memory halves, to tell text work from disk work.
void BM_SerializeProject(benchmark::State& state) {
    Stores stores;
    fillLargeProject(stores);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = projectText(stores);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_SerializeProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text handed over as an opened file is, with room past its end, so the
// reader parses it where it lies.
void BM_ReadProjectText(benchmark::State& state) {
    Stores stores;
    fillLargeProject(stores);
    const std::string text = projectText(stores);
    for (auto _ : state) {
        state.PauseTiming();
        std::string opened;
        opened.reserve(text.size() + 64);
        opened = text;
        state.ResumeTiming();
        auto document = readProjectText(std::move(opened));
        if (!document.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadProjectText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The JSON walk alone over the project's text: on the walk built for this
// processor, the one every processor runs, and each kernel's.
void BM_ParseProjectJson(benchmark::State& state, const char* kernel) {
    const std::string_view name = kernel;
    const JsonTreeWalk* walk = name == "best"       ? &bestJsonWalk()
                               : name == "baseline" ? &baselineJsonWalk()
                                                    : kernelJsonWalk(name);
    if (walk == nullptr) return state.SkipWithError("this processor does not run the kernel");
    Stores stores;
    fillLargeProject(stores);
    std::string text = projectText(stores);
    const std::size_t size = text.size();
    text.reserve(size + JsonTree::kReadAhead);
    state.SetLabel(walk->kernel);
    setCurrentJsonWalk(*walk);
    JsonTree tree;
    for (auto _ : state) {
        if (tree.parse(text, text.capacity(), 64)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree.root().kind());
    }
    setCurrentJsonWalk(bestJsonWalk());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK_CAPTURE(BM_ParseProjectJson, best, "best")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseProjectJson, baseline, "baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseProjectJson, westmere, "westmere")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseProjectJson, haswell, "haswell")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseProjectJson, icelake, "icelake")->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory of the process, in MB.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// Ten times: open the project, decode its pictures as the viewport does,
// then close it by opening an empty project. Reports the resident memory
// after each opening; the last should stay near the first.
void BM_OpenCloseResident(benchmark::State& state) {
    ProjectFixture fixture;
    // Pictures that decode: 20 of 1024 x 512 noise.
    std::mt19937 random(11);
    StoreAccess::assign(fixture.stores.slots, [&](SlotFields& slots) {
        for (Attachment& attachment : slots.attachments) {
            QImage image(1024, 512, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) line[x] = random() | 0xff000000u;
            }
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            attachment.imageData = makeSharedText(bytesToDataUrl(png, "image/png"));
        }
    });
    fixture.save(false);
    const QString path = QString::fromStdString(fixture.path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray project = file.readAll();
    file.close();
    const auto writeFile = [&](const QByteArray& bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    std::vector<double> resident;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 10; ++cycle) {
            if (!writeFile(project) || !fixture.open()) state.SkipWithError("open failed");
            int waiting = 0;
            for (const Attachment& attachment : fixture.stores.slots.state().attachments) {
                ++waiting;
                loadImage(attachment.imageData, nullptr, [&](const ImageLoadResult&) { --waiting; });
            }
            while (waiting > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            resident.push_back(residentMegabytes());
            if (!writeFile("{}") || !fixture.open()) state.SkipWithError("close failed");
        }
    }
    if (resident.empty()) return;
    state.counters["rss_first_open_mb"] = resident.front();
    state.counters["rss_last_open_mb"] = resident.back();
    state.counters["rss_last_vs_first"] = resident.back() / resident.front();
    state.counters["cached_images_after_close"] = static_cast<double>(ImageCache::instance().size());
}
BENCHMARK(BM_OpenCloseResident)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
