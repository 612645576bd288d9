/*
 * Lists the selected bone's slots, with controls to add, delete, restyle and fill them with
 * images. A notification from one of the four subscribed stores runs refresh(), which has
 * currentView() gather what should be shown into a plain View and stops if it equals the last one.
 * Otherwise the header and message are updated and, when a bone is selected, rebuildList()
 * replaces the blocks that makeSlotBlock() builds. Clicks do not change the rows themselves: they
 * call editing functions or a file callback, and the panel catches up through its subscriptions.
 */
#include "views/panels/SlotsPanel.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "host/DiagnosticLog.h"
#include "io/PathRules.h"
#include "model/AnimationEditing.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"
#include "render/ImageCache.h"
#include "views/panels/PanelHeader.h"
#include "views/panels/SlotLookRow.h"
#include "views/widgets/PanelIconButton.h"
#include "views/widgets/PanelMessage.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/PanelTextButton.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

const QColor kNone(0, 0, 0, 0);
const QMargins kNoBonePadding(16, 16, 16, 16);
const QMargins kNoSlotsPadding(16, 12, 12, 12);

// A scroll area that asks for the height of its content, so the panel takes
// its natural height and scrolls only when the column is too short.
class ContentSizedScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The width of 0 states no wish of its own; the frame counts twice, for the top and bottom
    // edges.
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {0, content.height() + 2 * frameWidth()};
    }
    // Lets a layout squeeze the area below its content's height, which is when scrolling starts.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// The slot's row: a translucent second-panel fill behind name and buttons.
class SlotRowWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), theme::panel2At50);
    }
};

// One slot: its row, its attachment list and a faint bottom border.
class SlotBlockWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), theme::border40);
    }
};

}  // namespace

SlotsPanel::SlotsPanel(Stores& stores, FileRequests files, QWidget* parent)
    : QWidget(parent), stores_(stores), files_(std::move(files)) {
    setObjectName(QStringLiteral("slotsPanel"));
    header_ = new PanelHeader(QStringLiteral("\U0001F4CE Slots"), this);
    addButton_ = new PanelIconButton(PanelIcon::Plus, QStringLiteral("Add Slot"), 2, theme::accent, header_);
    header_->addTrailing(addButton_);
    connect(addButton_, &PanelIconButton::clicked, this, &SlotsPanel::addSlot);

    message_ = new PanelMessage(kNoBonePadding, this);
    list_ = new ContentSizedScrollArea(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);  // room for the bottom border
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(message_);
    layout->addWidget(list_, 1);
    // Maximum makes the height from sizeHint() an upper limit: the panel can shrink but does not
    // take spare room in the column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // currentView() takes the selection and mode from the editor store, the bone's name from the
    // skeleton store and the rows from the slots store, while the pose it also reads can follow
    // the animation.
    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    skeletonSubscription_ = stores_.skeleton.subscribe([this] { refresh(); });
    slotsSubscription_ = stores_.slots.subscribe([this] { refresh(); });
    animationSubscription_ = stores_.animation.subscribe([this] { refresh(); });
    refresh();
}

// isVisibleTo() ignores whether the panel itself is on screen, so the answer is also right before
// the panel is first shown.
QString SlotsPanel::message() const {
    return message_->isVisibleTo(this) ? message_->text() : QString();
}

// Adds up the visible parts, plus one pixel for the bottom border. The message's height depends on
// the width it wraps to, so 249 is used while the panel has no width.
QSize SlotsPanel::sizeHint() const {
    int height = header_->sizeHint().height() + 1;
    if (message_->isVisibleTo(this)) height += message_->heightForWidth(width() > 0 ? width() : 249);
    if (list_->isVisibleTo(this)) height += list_->sizeHint().height();
    return {0, height};
}

SlotsPanel::View SlotsPanel::currentView() const {
    View view;
    const auto& selected = stores_.editor.state().selectedBoneId;
    // The selected id may name a bone that cannot be found; that gives the same empty view as no
    // selection.
    const Bone* bone = selected ? stores_.skeleton.findBone(*selected) : nullptr;
    if (!bone) return view;
    view.hasBone = true;
    view.boneName = bone->name;
    for (const Slot& slot : stores_.slots.state().slots) {
        if (slot.boneId != bone->id) continue;
        View::SlotRow row;
        row.id = slot.id;
        row.name = slot.name;
        // What the slot shows in the pose on screen (in animate mode its
        // keys choose at the current frame), and that image's path.
        const Slot* shown = stores_.pose.findSlot(slot.id);
        // The pose's slot wins where there is one, even if it shows no attachment; the stored slot
        // is the fallback.
        row.activeName = shown ? shown->attachmentName : slot.attachmentName;
        if (const Attachment* active = stores_.slots.activeAttachment(shown ? *shown : slot)) {
            row.activePath = active->imagePath;
        }
        for (const Attachment& a : stores_.slots.state().attachments) {
            if (a.slotId == slot.id) row.attachmentNames.push_back(a.name);
        }
        row.look = shown ? *shown : slot;
        row.look.attachmentName.reset();  // the look only: the name is shown above
        // Set to a fixed value so that a change of draw order alone does not make the views differ
        // and rebuild the rows.
        row.look.drawIndex = -1;
        // Being part of the view, a mode change makes the rows differ, and the rebuild then
        // updates the dark switch, which is disabled in animate mode.
        row.animate = stores_.editor.state().mode == EditorMode::Animate;
        view.slotRows.push_back(std::move(row));
    }
    return view;
}

void SlotsPanel::refresh() {
    View view = currentView();
    // shown_ is empty on the first call, so that one goes through. Stopping here for an equal view
    // also keeps the row widgets alive, along with text being typed in them.
    if (shown_ && *shown_ == view) return;

    if (!view.hasBone) {
        header_->setTitle(QStringLiteral("\U0001F4CE Slots"));
        addButton_->hide();
        message_->setText(QStringLiteral("Select a bone to manage its slots"));
        message_->setPadding(kNoBonePadding);
        message_->show();
        // The list is hidden but not emptied; its blocks stay until a view with a bone rebuilds
        // it.
        list_->hide();
    } else {
        header_->setTitle(QStringLiteral("\U0001F4CE Slots (%1)").arg(QString::fromStdString(view.boneName)));
        addButton_->show();
        if (view.slotRows.empty()) {
            message_->setText(QStringLiteral("No slots. Click + to add one."));
            message_->setPadding(kNoSlotsPadding);
            message_->show();
            list_->hide();
        } else {
            message_->hide();
            list_->show();
        }
        // Runs for a bone without slots too, which removes the previous bone's blocks.
        rebuildList(view);
    }
    // Moved last, since rebuildList() still reads the view.
    shown_ = std::move(view);
    // The visible parts may have changed, so the parent layout has to ask for sizeHint() again.
    updateGeometry();
}

void SlotsPanel::rebuildList(const View& view) {
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& row : view.slotRows) layout->addWidget(makeSlotBlock(row, content));
    // Takes up spare height below the blocks, so they stay packed at the top.
    layout->addStretch(1);
    // The old list may hold the button whose click caused this rebuild.
    if (QWidget* old = list_->takeWidget()) {
        // deleteLater() waits for the event loop, so the old list is hidden at once.
        old->hide();
        old->deleteLater();
    }
    // The old content must be taken out before this call, because setWidget() deletes the widget
    // it replaces immediately. The scroll area now owns the new content.
    list_->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on; the column shows through
    list_->updateGeometry();
}

QWidget* SlotsPanel::makeSlotBlock(const View::SlotRow& slot, QWidget* parent) {
    auto* block = new SlotBlockWidget(parent);
    block->setProperty("slotId", slot.id);
    auto* blockLayout = new QVBoxLayout(block);
    // The bottom pixel is left free for the line that SlotBlockWidget paints.
    blockLayout->setContentsMargins(0, 0, 0, 1);
    blockLayout->setSpacing(0);

    auto* row = new SlotRowWidget(block);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 6, 12, 6);
    rowLayout->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(new PanelText(QString::fromStdString(slot.name), panelFont(theme::kFontLabel, theme::kWeightMedium),
                                   theme::text, row));
    if (slot.activePath) {
        texts->addWidget(new PanelText(QString::fromStdString(*slot.activePath), panelFont(theme::kFontTiny),
                                       theme::textDim, row));
    }
    rowLayout->addLayout(texts, 1);

    // Copied for the click handlers, which run long after the reference to the view's row has
    // ended.
    const SlotId id = slot.id;
    auto* upload = new PanelIconButton(PanelIcon::Upload, QStringLiteral("Upload Image"), 4, theme::accent, row);
    upload->setProperty("slotId", id);
    connect(upload, &PanelIconButton::clicked, this, [this, id] {
                // The callback may be unset, in which case the click does nothing.
                if (files_.attachImage) files_.attachImage(id);
            });
    auto* remove = new PanelIconButton(PanelIcon::Trash, QStringLiteral("Delete Slot"), 4, theme::red500, row);
    remove->setProperty("slotId", id);
    connect(remove, &PanelIconButton::clicked, this, [this, id] { removeSlot(stores_, id); });
    rowLayout->addWidget(upload);
    rowLayout->addWidget(remove);
    blockLayout->addWidget(row);
    blockLayout->addWidget(new SlotLookRow(stores_, id, slot.look, slot.animate, this, block));

    if (!slot.attachmentNames.empty()) {
        auto* list = new QWidget(block);
        auto* listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(16, 4, 12, 4);
        listLayout->setSpacing(0);
        for (const std::string& name : slot.attachmentNames) {
            auto* button = new PanelTextButton(QString::fromStdString(name), panelFont(theme::kFontSmall),
                                               QMargins(8, 4, 8, 4), theme::kRadiusSmall, list);
            button->setProperty("slotId", id);
            // An empty activeName equals no name, so a slot that shows nothing has no highlighted
            // button.
            if (slot.activeName == name) {
                button->setLooks({theme::accent, theme::white}, {theme::accent, theme::white});
            } else {
                button->setLooks({kNone, theme::textDim}, {theme::panel2, theme::textDim});
            }
            // In animate mode this records an image swap at the current frame;
            // choosing the image shown there hides the slot from that frame on.
            const bool shown = slot.activeName == name;
            // With "hat" shown in animate mode, clicking "hat" passes no name and clicking "cap"
            // passes "cap". In setup mode clicking "hat" does nothing. The mode is read at the
            // click, while shown dates from when the row was built.
            connect(button, &PanelTextButton::clicked, this, [this, id, name, shown] {
                const bool animate = stores_.editor.state().mode == EditorMode::Animate;
                if (shown && !animate) return;  // already the active one
                chooseSlotAttachment(stores_, id, shown ? std::nullopt : std::optional<std::string>(name));
            });
            listLayout->addWidget(button);
            listLayout->addSpacing(2);
        }
        blockLayout->addWidget(list);
    }
    return block;
}

// The selection is read at the click, and without one nothing is added.
void SlotsPanel::addSlot() {
    const auto& selected = stores_.editor.state().selectedBoneId;
    if (selected) addSlotToBone(stores_, *selected);
}

void SlotsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn in the one-pixel bottom margin that the constructor's layout keeps clear of child
    // widgets.
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::border);
}

}  // namespace rigwell
