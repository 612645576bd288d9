// rigwell-cli: checks, formats and exports project files without a window.
#include <QCoreApplication>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Version.h"
#include "cli/CliCommands.h"
#include "cli/CommandLineDesktop.h"
#include "host/HostServices.h"
#include "media/VideoEncoder.h"

namespace {

constexpr const char* kUsage =
    "Usage: rigwell-cli <command> [arguments]\n"
    "\n"
    "Commands:\n"
    "  check <project.json>              open a project and print a summary\n"
    "  format <in.json> <out.json>       rewrite a project in its canonical form\n"
    "  export-spine <in.json> <out.zip>  write the Spine 4.1 package of a project\n"
    "  export-video <in.json> <out.webm> [--camera X,Y,ZOOM]\n"
    "                                    write the 1920x1080 WebM video of a project's\n"
    "                                    animation; camera 0,0,1 by default\n"
    "\n"
    "Options:\n"
    "  --help                            show this help\n"
    "  --version                         show the version\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

int usageError(const std::string& problem) {
    std::fprintf(stderr, "rigwell-cli: %s\n\n%s", problem.c_str(), kUsage);
    return rigwell::kExitUsage;
}

struct Invocation {
    std::string command;
    std::string input;
    std::optional<std::string> output;
    rigwell::CliCamera camera;
};

}  // namespace

int main(int argc, char** argv) {
    // A core application only: the tool must run where there is no display.
    QCoreApplication app(argc, argv);
    rigwell::quietCodecLogging();
    std::vector<std::string> args;
    // Qt decodes the arguments with the system's encoding, as file paths need.
    for (const QString& arg : app.arguments().mid(1)) args.push_back(arg.toStdString());

    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return rigwell::kExitOk;
        }
        if (arg == "--version") {
            std::printf("rigwell-cli %s\n", rigwell::kRigwellVersion);
            return rigwell::kExitOk;
        }
    }
    if (args.empty()) return usageError("no command given");
    Invocation call{args[0], {}, std::nullopt, {}};
    if (call.command == "export-video") {
        // Its value may start with a minus sign, so it is taken out first.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] != "--camera") continue;
            if (i + 1 >= args.size()) return usageError("--camera needs X,Y,ZOOM");
            const auto camera = rigwell::parseCliCamera(args[i + 1]);
            if (!camera) return usageError("--camera needs three numbers X,Y,ZOOM, not " + args[i + 1]);
            call.camera = *camera;
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    for (const std::string& arg : args) {
        if (arg.size() > 1 && arg[0] == '-') return usageError("unknown option " + arg);
    }

    const std::size_t operands = args.size() - 1;
    if (call.command == "check") {
        if (operands != 1) return usageError("check takes one project file");
    } else if (call.command == "format" || call.command == "export-spine" || call.command == "export-video") {
        if (operands != 2) return usageError(call.command + " takes an input and an output file");
        call.output = args[2];
    } else {
        return usageError("unknown command " + call.command);
    }
    call.input = args[1];

    rigwell::HostServices host(std::make_unique<rigwell::CommandLineDesktop>(call.input, call.output));
    std::optional<int> exitCode;
    auto done = [&exitCode](int code) {
        exitCode = code;
        QCoreApplication::exit(code);
    };
    if (call.command == "check") {
        rigwell::runCheck(host, call.input, done);
    } else if (call.command == "format") {
        rigwell::runFormat(host, call.input, done);
    } else if (call.command == "export-spine") {
        rigwell::runExportSpine(host, call.input, done);
    } else {
        rigwell::runExportVideo(host, call.input, call.camera, done);
    }
    if (!exitCode) app.exec();
    return exitCode.value_or(rigwell::kExitFailure);
}
