#pragma once

#include <QPointer>
#include <QWidget>

#include "host/NativeDesktop.h"

namespace rigwell {

// The real desktop: Qt's file dialogs (the platform's own where it has
// them), window-modal and non-blocking; a message box; QDesktopServices.
class QtDesktop : public NativeDesktop {
public:
    explicit QtDesktop(QWidget* window) : window_(window) {}

    void openFileDialog(const OpenDialogOptions& options,
                        std::function<void(std::vector<std::string> paths)> done) override;
    void saveFileDialog(const SaveDialogOptions& options,
                        std::function<void(std::optional<std::string> path)> done) override;
    void showMessage(const std::string& text) override;
    void askSaveChanges(const std::string& question, std::function<void(SaveChangesAnswer)> done) override;
    void askYesNo(const std::string& question, std::function<void(bool yes)> done) override;
    bool openPath(const std::string& path) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace rigwell
