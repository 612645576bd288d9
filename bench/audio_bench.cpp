#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <memory>
#include <string>

#include "host/HostServices.h"
#include "host/ScriptedDesktop.h"
#include "media/AudioDecoder.h"
#include "model/Stores.h"
#include "views/timeline/AudioControls.h"
#include "app/AudioSync.h"
#include "app/ImportFlows.h"
#include "media/PreviewAudio.h"

namespace {

using namespace rigwell;

// A 10-minute 128 kbit/s stereo MP3 (about 9.6 MB), made once with the ffmpeg
// command-line tool into the build folder; too large to keep in the repository.
QString longMp3() {
    const QString path = QStringLiteral(RIGWELL_BENCH_WORK_DIR "/ten-minutes.mp3");
    if (QFile::exists(path)) return path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=220:duration=600",
                  "-f", "lavfi", "-i", "anoisesrc=duration=600:amplitude=0.2:seed=7", "-filter_complex",
                  "amix=inputs=2", "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3", "-y",
                  path + ".part"});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) return {};
    QFile::rename(path + ".part", path);
    return path;
}

QByteArray longMp3Bytes() {
    QFile file(longMp3());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Decoding the whole clip to its length, waveform and playable samples, as
// the timeline does once per imported clip.
void BM_DecodeAudio(benchmark::State& state) {
    const QByteArray bytes = longMp3Bytes();
    if (bytes.isEmpty()) {
        state.SkipWithError("needs the ffmpeg command-line tool to make the test file");
        return;
    }
    for (auto _ : state) {
        auto decoded = decodeAudio(bytes);
        if (!decoded) {
            state.SkipWithError(decoded.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(decoded.value().peaks.data());
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeAudio)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick for BM_DecodeAudio, in the same run: the ffmpeg command-line
// tool decoding the same file to mono floats, thrown away.
void BM_DecodeAudioFfmpegCli(benchmark::State& state) {
    const QString path = longMp3();
    if (path.isEmpty()) {
        state.SkipWithError("needs the ffmpeg command-line tool");
        return;
    }
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.setStandardOutputFile(QProcess::nullDevice());
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-i", path, "-f", "f32le", "-ac",
                                                "1", "-"});
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_DecodeAudioFfmpegCli)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one import of the 10-minute clip costs the UI thread, from the picked
// file's arrival to the decoded waveform and player: the reported time is the
// longest single stretch the event loop was busy (a frame at 60 Hz is 16 ms);
// `ui_total_ms` adds up every stretch.
void BM_ImportAudioUiThread(benchmark::State& state) {
    const QString path = longMp3();
    if (path.isEmpty()) {
        state.SkipWithError("needs the ffmpeg command-line tool to make the test file");
        return;
    }
    testing::ScriptedDesktop::Log log;
    auto desktop = std::make_unique<testing::ScriptedDesktop>(log);
    testing::ScriptedDesktop* script = desktop.get();
    HostServices host(std::move(desktop));
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        Stores stores;
        PreviewAudio audio(stores);
        AudioSync sync(stores, audio);
        AudioControls controls(stores, audio, [&] { importPreviewAudioFlow(stores, host); });
        script->openAnswers.push_back({path.toStdString()});

        QElapsedTimer busy;
        busy.start();
        importPreviewAudioFlow(stores, host);
        double slice = busy.nsecsElapsed() / 1e6;
        longest = slice;
        total = slice;
        while (!stores.animation.state().audioData || audio.isDecoding()) {
            busy.restart();
            QCoreApplication::processEvents();
            slice = busy.nsecsElapsed() / 1e6;
            longest = std::max(longest, slice);
            total += slice;
            QThread::usleep(200);
        }
        if (audio.length() < 599) state.SkipWithError("the clip did not decode");
        state.SetIterationTime(longest / 1000);
    }
    state.counters["ui_longest_ms"] = longest;
    state.counters["ui_total_ms"] = total;
}
BENCHMARK(BM_ImportAudioUiThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
