#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

#include "model/Store.h"

namespace rigwell {

struct Stores;
class EditorRoot;
class HostMenu;
class HostServices;
class Autosave;
struct RecoveryCopy;

// The one main window ("main"): carries the editor and follows its title,
// marked as modified while the document has unsaved changes.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Stores& stores() { return *stores_; }
    HostServices& host() { return *host_; }
    HostMenu& hostMenu() { return *hostMenu_; }
    EditorRoot* editorRoot() const { return root_; }

    // Discards the document and the history, returns every store to its
    // defaults and mounts a fresh editor.
    void reloadEditor();

    Autosave& autosave() { return *autosave_; }
    // What the editor does once shown: offers a recovery copy a previous run
    // left, then opens the project named on the command line, if any.
    void startUp(std::optional<std::string> projectPath);
    // Opens the recovery copy as unsaved changes of the project it came from.
    void recover(const RecoveryCopy& copy);

protected:
    // With unsaved changes the close waits for the person's answer.
    void closeEvent(QCloseEvent* event) override;

private:
    void mountEditor();

    std::unique_ptr<Stores> stores_;
    // One for the whole run: the paths the user picked stay permitted
    // across an editor reload.
    std::unique_ptr<HostServices> host_;
    std::unique_ptr<HostMenu> hostMenu_;
    std::unique_ptr<Autosave> autosave_;
    EditorRoot* root_ = nullptr;
    Subscription changesSubscription_;
    Subscription folderSubscription_;
    bool askingToClose_ = false;
    bool closeConfirmed_ = false;
};

}  // namespace rigwell
