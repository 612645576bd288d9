#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "app/DocumentFlows.h"
#include "host/HostServices.h"
#include "io/ProjectFile.h"
#include "LargeProject.h"
#include "model/Stores.h"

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
void BM_OpenProject(benchmark::State& state) {
    ProjectFixture fixture;
    for (auto _ : state) {
        if (!fixture.open()) state.SkipWithError("open failed");
    }
    state.SetBytesProcessed(state.iterations() * fixture.fileSize());
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime();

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

}  // namespace
