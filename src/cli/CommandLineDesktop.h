#pragma once

#include <optional>
#include <string>

#include "host/NativeDesktop.h"

namespace rigwell {

// The desktop side of the host for the command-line tool: the paths typed on
// the command line take the place of the file dialogs' answers, so files are
// read and written by the same host code as in the editor, under the same
// path rule. Nothing here needs a display.
class CommandLineDesktop : public NativeDesktop {
public:
    CommandLineDesktop(std::optional<std::string> openAnswer, std::optional<std::string> saveAnswer)
        : openAnswer_(std::move(openAnswer)), saveAnswer_(std::move(saveAnswer)) {}

    void openFileDialog(const OpenDialogOptions& options,
                        std::function<void(std::vector<std::string> paths)> done) override;
    void saveFileDialog(const SaveDialogOptions& options,
                        std::function<void(std::optional<std::string> path)> done) override;
    // Messages go to standard error.
    void showMessage(const std::string& text) override;
    // There is no desktop to open files with.
    bool openPath(const std::string& path) override;

private:
    std::optional<std::string> openAnswer_;
    std::optional<std::string> saveAnswer_;
};

}  // namespace rigwell
