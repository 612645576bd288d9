/*
 * Lays out one row of buttons and keeps each one's state in step with the editor store or with a
 * QAction. The constructor appends the controls from left to right and records them in buttons_,
 * the map that every later step looks them up in. A click either runs a lambda working on stores_
 * or files_, or triggers an action attached by bind(). State flows back by two paths: bind()
 * mirrors an action's enabled and checked flags, and refresh() derives three buttons from the bone
 * selection. All controls must therefore be recorded before the commands are bound, the fit groups
 * are built and refresh() first runs.
 */
#include "views/toolbar/Toolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>

#include "host/DiagnosticLog.h"
#include "model/Stores.h"
#include "render/ImageDecoder.h"
#include "views/widgets/AnimatedButton.h"
#include "views/widgets/Theme.h"
#include "model/EditCommands.h"
#include "views/toolbar/ToolbarBackground.h"
#include "views/toolbar/ToolbarFit.h"
#include "views/toolbar/ToolbarModeSwitch.h"
#include "views/toolbar/ToolbarOnionSkin.h"

namespace rigwell {

namespace {

constexpr int kEndSpace = 16;
// Also applies around separators: with their own 4 px of side space, the line stands 8 + 4 = 12 px
// from the controls beside it.
constexpr int kControlGap = 8;

// A 1 × 24 line with 4 of extra space on either side.
class ToolbarSeparator : public QWidget {
public:
    // The widget is 1 + 2 * 4 = 9 px wide, and the fixed size keeps the layout from stretching it.
    explicit ToolbarSeparator(QWidget* parent) : QWidget(parent) { setFixedSize(1 + 2 * kSideSpace, kLineHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Fills column 4 only, so columns 0 to 3 and 5 to 8 stay as empty space.
        painter.fillRect(kSideSpace, 0, 1, kLineHeight, theme::border);
    }

private:
    static constexpr int kSideSpace = 4;
    static constexpr int kLineHeight = 24;
};

// One row of the tool table. The strings are read as Latin-1, and table order is the order on
// screen.
struct ToolEntry {
    ToolbarButton button;
    Tool tool;
    const char* label;
    const char* icon;
    const char* hint;
};

// The hint letters are the toolbar's own: the move tool shows G although
// its key is M.
constexpr ToolEntry kTools[] = {
    {ToolbarButton::Pose, Tool::Pose, "Pose", "pointer", "Q"},
    {ToolbarButton::Bone, Tool::Bone, "Bone", "bone", "B"},
    {ToolbarButton::Move, Tool::Move, "Move", "move", "G"},
    {ToolbarButton::Rotate, Tool::Rotate, "Rotate", "rotate", "R"},
    {ToolbarButton::Scale, Tool::Scale, "Scale", "scale", "S"},
};

}  // namespace

// `commands` is only read during construction, so entries added to it later have no effect on the
// buttons.
Toolbar::Toolbar(Stores& stores, FileRequests files, const ToolbarCommands& commands, QWidget* parent)
    : QWidget(parent), stores_(stores), files_(std::move(files)) {
    setObjectName(QStringLiteral("toolbar"));
    // The row neither wraps nor scrolls, and must not hold the window wider
    // than its minimum: ToolbarFit drops labels instead.
    setMinimumWidth(0);
    // Passing `this` installs the layout on the toolbar, which addButton() and addSeparator() rely
    // on when they cast layout() back to QHBoxLayout.
    auto* layout = new QHBoxLayout(this);
    // Controls are centred in the 48 px strip; the mode switch is taller than
    // the strip's 8 px top and bottom space would leave, and is centred too.
    layout->setContentsMargins(kEndSpace, 0, kEndSpace, 0);
    layout->setSpacing(kControlGap);

    // No click handler is attached here; a tool button gets its behaviour from the action that
    // `commands` supplies for it.
    for (const ToolEntry& entry : kTools) {
        const QString label = QString::fromLatin1(entry.label);
        auto* toolButton = new AnimatedButton(ButtonKind::Tool, label, QString::fromLatin1(entry.icon), this);
        // The first entry gives "Pose (Q)".
        toolButton->setToolTip(QStringLiteral("%1 (%2)").arg(label, QLatin1String(entry.hint)));
        layout->addWidget(toolButton, 0, Qt::AlignVCenter);
        buttons_[entry.button] = toolButton;
    }

    addButton(ToolbarButton::MirrorH, QStringLiteral("Mirror H"), QStringLiteral("mirror-horizontal"),
              QStringLiteral("Mirror selected bones horizontally"),
              [this] { mirrorSelectedBones(stores_, MirrorAxis::Horizontal); });
    addButton(ToolbarButton::MirrorV, QStringLiteral("Mirror V"), QStringLiteral("mirror-vertical"),
              QStringLiteral("Mirror selected bones vertically"),
              [this] { mirrorSelectedBones(stores_, MirrorAxis::Vertical); });
    addSeparator();
    // The empty function means addButton() connects nothing, leaving the click to an action from
    // `commands`. Redo, Key and Clear work the same way.
    addButton(ToolbarButton::Undo, QStringLiteral("Undo"), QStringLiteral("undo"), QStringLiteral("Undo (Ctrl/Cmd+Z)"), {});
    addButton(ToolbarButton::Redo, QStringLiteral("Redo"), QStringLiteral("redo"),
              QStringLiteral("Redo (Ctrl/Cmd+Shift+Z / Ctrl/Cmd+Y)"), {});
    addSeparator();
    addButton(ToolbarButton::Key, QStringLiteral("Key"), QStringLiteral("diamond-filled"),
              QStringLiteral("Insert Keyframe (K)"), {});
    addButton(ToolbarButton::Clear, QStringLiteral("Clear"), QStringLiteral("cross"), QStringLiteral("Clear Keyframes"), {});
    addButton(ToolbarButton::Loop, QStringLiteral("Loop"), QStringLiteral("loop"),
              QStringLiteral("Mirror keyframes in reverse to create a seamless loop"),
              [this] { loopKeyframes(stores_); });
    addButton(ToolbarButton::FirstKey, QStringLiteral("1st Key"), QStringLiteral("first-key"),
              QStringLiteral("Copy first keyframe to current frame"), [this] { copyFirstKeyToCurrentFrame(stores_); })
        ->setHoverWhenDisabled(true);
    {
        // Made by hand because addButton() creates only Plain buttons, and this one is a Tool
        // button with a right-click handler.
        auto* onion = new AnimatedButton(ButtonKind::Tool, QStringLiteral("Onion"), QStringLiteral("onion-skin"), this);
        onion->setToolTip(QStringLiteral("Onion skin (O); right-click for its settings"));
        onion->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal reports a position in the button's own coordinates, hence the mapping to
        // global ones before the settings open.
        connect(onion, &QWidget::customContextMenuRequested, this,
                [this, onion](const QPoint& at) { showOnionSkinSettings(stores_.editor, onion->mapToGlobal(at), this); });
        layout->addWidget(onion, 0, Qt::AlignVCenter);
        buttons_[ToolbarButton::OnionSkin] = onion;
    }
    addButton(ToolbarButton::Background, QStringLiteral("Background"), QStringLiteral("picture"),
              QStringLiteral("Upload background image"), [this] {
                  // The request may be unset, in which case the click does nothing.
                  if (files_.importBackground) files_.importBackground();
              });
    addButton(ToolbarButton::RemoveBackground, QStringLiteral("Remove BG"), QStringLiteral("circle-cross"),
              QStringLiteral("Remove background image"), [this] { removeBackground(stores_); });

    // Takes up the spare width, which pushes the mode switch to the right end.
    layout->addStretch(1);
    modeSwitch_ = new ToolbarModeSwitch(this);
    layout->addWidget(modeSwitch_, 0, Qt::AlignVCenter);
    // The switch owns its two halves, but recording them here lets `commands` bind to them like
    // any other button.
    buttons_[ToolbarButton::Setup] = modeSwitch_->setupButton();
    buttons_[ToolbarButton::Animate] = modeSwitch_->animateButton();

    for (const auto& [which, action] : commands) bind(which, action);

    const auto group = [this](std::initializer_list<ToolbarButton> which) {
        ToolbarFit::Group buttons;
        for (ToolbarButton b : which) buttons.push_back(buttons_.at(b));
        return buttons;
    };
    using B = ToolbarButton;
    // Separators and the two mode buttons belong to no group.
    new ToolbarFit(this, layout,
                   {group({B::Pose, B::Bone, B::Move, B::Rotate, B::Scale}), group({B::MirrorH, B::MirrorV}),
                    group({B::Undo, B::Redo}), group({B::Key, B::Clear, B::Loop, B::FirstKey, B::OnionSkin}),
                    group({B::Background, B::RemoveBackground})});

    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    // Sets the starting state without waiting for the store's first change.
    refresh();
}

Toolbar::~Toolbar() = default;

// Appends to the end of the row, so the order of calls is the order on screen. The toolbar is the
// button's parent and deletes it; callers may use the returned pointer for further setup.
AnimatedButton* Toolbar::addButton(ToolbarButton which, const QString& label, const QString& icon,
                                   const QString& tooltip, std::function<void()> action) {
    auto* plain = new AnimatedButton(ButtonKind::Plain, label, icon, this);
    plain->setToolTip(tooltip);
    if (action) connect(plain, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    static_cast<QHBoxLayout*>(layout())->addWidget(plain, 0, Qt::AlignVCenter);
    buttons_[which] = plain;
    return plain;
}

// Ties a button and an action together in both directions. A null action leaves the button as it
// was. The click is added to any handler addButton() connected, not put in its place, so a button
// with both would run both.
void Toolbar::bind(ToolbarButton which, QAction* action) {
    if (!action) return;
    AnimatedButton* control = buttons_.at(which);
    // With the action as context object, Qt drops this connection when the action is destroyed.
    connect(control, &QAbstractButton::clicked, action, [action] {
        if (action->isEnabled()) action->trigger();
    });
    // Copies state from action to button. Checked state is copied only for checkable actions, so
    // plain commands never mark their button as current.
    const auto follow = [control, action] {
        if (action->isCheckable()) control->setCurrent(action->isChecked());
        control->setEnabled(action->isEnabled());
    };
    connect(action, &QAction::changed, control, follow);
    connect(action, &QAction::toggled, control, follow);
    // The signals report later changes only, so the present state is copied once here.
    follow();
}

void Toolbar::addSeparator() {
    auto* separator = new ToolbarSeparator(this);
    static_cast<QHBoxLayout*>(layout())->addWidget(separator, 0, Qt::AlignVCenter);
}

// Mirroring needs at least one bone in selectedBoneIds, while copying the first key needs
// selectedBoneId to be set. These calls overwrite the enabled state, so if one of these buttons
// were also bound to an action, whichever wrote last would win.
void Toolbar::refresh() {
    const auto& editor = stores_.editor.state();
    const bool anySelected = !editor.selectedBoneIds.empty();
    buttons_.at(ToolbarButton::MirrorH)->setEnabled(anySelected);
    buttons_.at(ToolbarButton::MirrorV)->setEnabled(anySelected);
    buttons_.at(ToolbarButton::FirstKey)->setEnabled(editor.selectedBoneId.has_value());
}

}  // namespace rigwell
