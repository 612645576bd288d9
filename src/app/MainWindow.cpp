#include "app/MainWindow.h"

#include "app/AppInfo.h"
#include "app/EditorRoot.h"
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
    mountEditor();
    // Sizes are of the inner area the editor fills; the menu bar, where the
    // platform puts it inside the window, comes on top.
    centralWidget()->setMinimumSize(appinfo::kMinimumWidth, appinfo::kMinimumHeight);
    resize(appinfo::kInitialWidth, appinfo::kInitialHeight + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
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
