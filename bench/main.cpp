#include <benchmark/benchmark.h>

#include <QApplication>

#include "media/CodecLibraries.h"

// Drawing benchmarks paint off screen; they need an application object but no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    (void)rigwell::loadCodecLibraries();  // quiets FFmpeg's log before any benchmark codes
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
