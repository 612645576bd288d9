#include "app/MainWindow.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include "app/AppInfo.h"
#include "app/WindowFit.h"
#include "app/Autosave.h"
#include "app/DocumentFlows.h"
#include "app/RecentFiles.h"
#include "host/DiagnosticLog.h"
#include "io/ProjectFile.h"
#include "app/EditorRoot.h"
#include "app/SaveChangesQuestion.h"
#include "host/HostServices.h"
#include "host/widgets/HostMenu.h"
#include "host/widgets/QtDesktop.h"
#include "model/Stores.h"

namespace rigwell {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), stores_(std::make_unique<Stores>()), host_(std::make_unique<HostServices>(std::make_unique<QtDesktop>(this))),
      hostMenu_(std::make_unique<HostMenu>(this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromLatin1(appinfo::kName));
    setAcceptDrops(false);
    autosave_ = std::make_unique<Autosave>(*stores_);
    changesSubscription_ = stores_->changes.subscribe([this] { setWindowModified(stores_->changes.isModified()); });
    // Open and save dialogs start in the current project's folder.
    folderSubscription_ = stores_->editor.subscribe([this](ChangeMask changed) {
        if (!(changed & EditorChange::ProjectPath)) return;
        const auto& path = stores_->editor.state().currentProjectPath;
        host_->setDialogFolder(path ? QFileInfo(QString::fromStdString(*path)).absolutePath().toStdString()
                                    : std::string());
    });
    mountEditor();
    // Sizes are of the inner area the editor fills; the menu bar, where the
    // platform puts it inside the window, comes on top.
    centralWidget()->setMinimumSize(appinfo::kMinimumWidth, appinfo::kMinimumHeight);
    // On a screen too small for it, the first size is what the screen holds.
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    resize(fittedWindowSize(QSize(appinfo::kInitialWidth, appinfo::kInitialHeight + menuHeight),
                            QSize(appinfo::kMinimumWidth, appinfo::kMinimumHeight + menuHeight),
                            shownOn ? shownOn->availableGeometry().size() : QSize()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeConfirmed_ || !stores_->changes.isModified()) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (askingToClose_) return;  // the question is already open
    askingToClose_ = true;
    const QPointer<MainWindow> self(this);
    confirmDiscardingChanges(*stores_, *host_, [self](bool mayDiscard) {
        if (!self) return;
        self->askingToClose_ = false;
        if (!mayDiscard) return;
        self->closeConfirmed_ = true;
        // Later: the answer may come while this close is still being handled.
        QTimer::singleShot(0, self, [self] {
            if (self) self->close();
        });
    });
}

MainWindow::~MainWindow() {
    // Views hold subscriptions to the stores: take them down first.
    delete takeCentralWidget();
    root_ = nullptr;
    // A clean close: the recovery copy goes.
    autosave_.reset();
}

void MainWindow::startUp(std::optional<std::string> projectPath) {
    const auto openNamed = [this, projectPath] {
        if (!projectPath) return;
        openProjectAt(*stores_, *host_, *projectPath, [](std::optional<std::string> opened) {
            if (opened) RecentFiles::add(QString::fromStdString(*opened));
        });
    };
    const std::optional<RecoveryCopy> copy = Autosave::leftover();
    if (!copy) return openNamed();

    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Recover Unsaved Work"),
                                     QStringLiteral("Rigwell did not close properly last time. Recover the unsaved "
                                                    "changes to %1?")
                                         .arg(copy->source ? QString::fromStdString(*copy->source)
                                                           : QStringLiteral("an untitled project")),
                                     QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("recoverQuestion"));
    QPushButton* recoverButton = question->addButton(QStringLiteral("Recover"), QMessageBox::AcceptRole);
    question->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    question->setDefaultButton(recoverButton);
    question->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<MainWindow> self(this);
    connect(question, &QMessageBox::finished, this, [self, question, recoverButton, copy = *copy, openNamed] {
        if (!self) return;
        if (question->clickedButton() == recoverButton) {
            // The unsaved work wins over a project named on the command line.
            self->recover(copy);
        } else {
            Autosave::discardLeftover();
            openNamed();
        }
    });
    question->open();
}

void MainWindow::recover(const RecoveryCopy& copy) {
    QFile file(copy.path);
    if (!file.open(QIODevice::ReadOnly)) {
        host_->showMessage("The recovery copy could not be read: " + file.errorString().toStdString());
        return;
    }
    auto document = readProjectText(file.readAll().toStdString());
    if (!document) {
        diag::error("Failed to load project:", document.error());
        host_->showMessage("The recovery copy could not be read: " + document.error());
        return;
    }
    // Opened as unsaved changes of the file it came from.
    if (copy.source) host_->permitChosenPath(*copy.source);
    loadProjectDocument(*stores_, std::move(document).value(), copy.source);
    stores_->changes.markUnsaved();
    // Kept until saved: the copy stays valid should this run end badly too.
    autosave_->writeNow();
}

void MainWindow::mountEditor() {
    root_ = new EditorRoot(*stores_, *host_, *hostMenu_, this);
    setCentralWidget(root_);
    connect(root_, &EditorRoot::titleChanged, this, &QWidget::setWindowTitle);
    // Queued: the root and the menu item that asked must not go while they run.
    connect(root_, &EditorRoot::reloadRequested, this, &MainWindow::reloadEditor, Qt::QueuedConnection);
    setWindowTitle(root_->title());
    setWindowModified(stores_->changes.isModified());
}

void MainWindow::reloadEditor() {
    const QSize inner = centralWidget()->size();
    delete takeCentralWidget();
    root_ = nullptr;
    stores_->resetAll();
    mountEditor();
    centralWidget()->setMinimumSize(appinfo::kMinimumWidth, appinfo::kMinimumHeight);
    centralWidget()->resize(inner);
}

}  // namespace rigwell
