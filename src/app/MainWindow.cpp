#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

#include "app/AppInfo.h"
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
    changesSubscription_ = stores_->changes.subscribe([this] { setWindowModified(stores_->changes.isModified()); });
    mountEditor();
    // Sizes are of the inner area the editor fills; the menu bar, where the
    // platform puts it inside the window, comes on top.
    centralWidget()->setMinimumSize(appinfo::kMinimumWidth, appinfo::kMinimumHeight);
    resize(appinfo::kInitialWidth, appinfo::kInitialHeight + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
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
