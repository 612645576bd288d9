/*
 * Mirrors the store's animation list in a combo box and offers the editing commands in a menu
 * beside it. Control runs in a loop: a choice or a menu command edits the store, the store's
 * subscription calls refresh, and refresh brings the widgets into line. The store stays the source
 * of what is shown.
 */
#include "views/timeline/AnimationSelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include "model/AnimationEditing.h"
#include "model/Stores.h"
#include "views/timeline/AnimationDialogs.h"

namespace rigwell {

AnimationSelector::AnimationSelector(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("animationList"));
    list_->setAccessibleName(tr("Animation"));
    list_->setToolTip(tr("The animation the timeline shows"));
    list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list_->setFocusPolicy(Qt::NoFocus);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("animationMenuButton"));
    button_->setText(tr("Animation"));
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setFocusPolicy(Qt::NoFocus);
    menu_ = new QMenu(tr("Animation"), this);
    menu_->addAction(tr("New…"), this, &AnimationSelector::newAnimation);
    menu_->addAction(tr("Duplicate…"), this, &AnimationSelector::duplicateAnimation);
    menu_->addAction(tr("Rename…"), this, &AnimationSelector::renameAnimation);
    delete_ = menu_->addAction(tr("Delete"), this, &AnimationSelector::deleteAnimation);
    button_->setMenu(menu_);
    row->addWidget(list_);
    row->addWidget(button_);

    // activated fires only when the user picks an entry, not on setCurrentIndex, so refresh can't
    // switch the animation by itself.
    connect(list_, &QComboBox::activated, this, [this](int index) { switchAnimation(stores_, index); });
    subscription_ = stores_.animation.subscribe([this] { refresh(); });
    // The first fill. refresh uses list_ and delete_, so both have to exist by now.
    refresh();
}

void AnimationSelector::refresh() {
    const AnimationFields& a = stores_.animation.state();
    const QSignalBlocker quiet(list_);
    // Items are rebuilt only when the count or the name at some position differs, so a rename or
    // reorder triggers it while other store changes leave the items alone.
    bool same = list_->count() == static_cast<int>(a.animations.size());
    for (int i = 0; same && i < list_->count(); ++i)
        same = list_->itemText(i).toStdString() == a.animations[static_cast<std::size_t>(i)].name;
    if (!same) {
        list_->clear();
        for (const Animation& animation : a.animations) list_->addItem(QString::fromStdString(animation.name));
    }
    // Outside the rebuild, since the current animation can change while the names stay the same.
    list_->setCurrentIndex(a.current);
    delete_->setEnabled(a.animations.size() > 1);
}

void AnimationSelector::newAnimation() { askNewAnimation(stores_, this); }

void AnimationSelector::duplicateAnimation() { askDuplicateAnimation(stores_, this); }

void AnimationSelector::renameAnimation() { askRenameAnimation(stores_, this); }

void AnimationSelector::deleteAnimation() { deleteCurrentAnimation(stores_); }

}  // namespace rigwell
