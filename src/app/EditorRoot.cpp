#include "app/EditorRoot.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/WindowTitle.h"
#include "model/Stores.h"
#include "views/Theme.h"

namespace rigwell {

namespace {

// A themed container whose look comes from the style sheet by object name.
QWidget* strip(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    return widget;
}

QVBoxLayout* stackIn(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

EditorRoot::EditorRoot(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("editorRoot"));
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(0, 0);

    auto* column = stackIn(this);

    toolbarStrip_ = strip("toolbarStrip", this);
    toolbarStrip_->setFixedHeight(theme::kToolbarHeight);
    stackIn(toolbarStrip_);
    column->addWidget(toolbarStrip_);

    // The editing row takes what the fixed strips leave; its contents clip.
    auto* editingRow = new QWidget(this);
    editingRow->setObjectName(QStringLiteral("editingRow"));
    editingRow->setMinimumSize(0, 0);
    auto* row = new QHBoxLayout(editingRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    leftColumn_ = strip("leftColumn", editingRow);
    leftColumn_->setFixedWidth(theme::kSideColumnWidth);
    leftColumn_->setMinimumHeight(0);
    auto* left = stackIn(leftColumn_);
    left->setContentsMargins(0, 0, 1, 0);  // the 1 px right border lies inside the column
    bonesArea_ = strip("bonesPanelArea", leftColumn_);
    stackIn(bonesArea_);
    slotsArea_ = strip("slotsPanelArea", leftColumn_);
    stackIn(slotsArea_);
    left->addWidget(bonesArea_, 1);
    left->addWidget(slotsArea_, 0);
    row->addWidget(leftColumn_);

    viewportArea_ = strip("viewportArea", editingRow);
    viewportArea_->setMinimumSize(0, 0);
    viewportArea_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    stackIn(viewportArea_);
    row->addWidget(viewportArea_, 1);

    rightColumn_ = strip("rightColumn", editingRow);
    rightColumn_->setFixedWidth(theme::kSideColumnWidth);
    rightColumn_->setMinimumHeight(0);
    stackIn(rightColumn_)->setContentsMargins(1, 0, 0, 0);
    row->addWidget(rightColumn_);

    editingRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    column->addWidget(editingRow, 1);

    timelineStrip_ = strip("timelineStrip", this);
    timelineStrip_->setFixedHeight(theme::kTimelineHeight);
    stackIn(timelineStrip_)->setContentsMargins(0, 1, 0, 0);
    column->addWidget(timelineStrip_);

    statusBarStrip_ = strip("statusBarStrip", this);
    statusBarStrip_->setFixedHeight(theme::kStatusBarHeight);
    stackIn(statusBarStrip_);
    column->addWidget(statusBarStrip_);

    lastTitle_ = title();
    editorSubscription_ = stores_.editor.subscribe([this] { applyTitle(); });
}

QString EditorRoot::title() const {
    return QString::fromStdString(windowTitleFor(stores_.editor.state().currentProjectPath));
}

void EditorRoot::applyTitle() {
    const QString next = title();
    if (next == lastTitle_) return;
    lastTitle_ = next;
    emit titleChanged(next);
}

}  // namespace rigwell
