#include "views/timeline/AnimationSelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QToolButton>

#include "model/AnimationEditing.h"
#include "model/Stores.h"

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

    connect(list_, &QComboBox::activated, this, [this](int index) { switchAnimation(stores_, index); });
    subscription_ = stores_.animation.subscribe([this] { refresh(); });
    refresh();
}

void AnimationSelector::refresh() {
    const AnimationFields& a = stores_.animation.state();
    const QSignalBlocker quiet(list_);
    bool same = list_->count() == static_cast<int>(a.animations.size());
    for (int i = 0; same && i < list_->count(); ++i)
        same = list_->itemText(i).toStdString() == a.animations[static_cast<std::size_t>(i)].name;
    if (!same) {
        list_->clear();
        for (const Animation& animation : a.animations) list_->addItem(QString::fromStdString(animation.name));
    }
    list_->setCurrentIndex(a.current);
    delete_->setEnabled(a.animations.size() > 1);
}

std::optional<std::string> AnimationSelector::askName(const QString& title, const std::string& suggested, int except) {
    QString text = QString::fromStdString(suggested);
    for (;;) {
        bool ok = false;
        text = QInputDialog::getText(this, title, tr("Name:"), QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        const std::string name = text.trimmed().toStdString();
        if (animationNameFree(stores_, name, except)) return name;
        QMessageBox::warning(this, title,
                             name.empty() ? tr("An animation needs a name.")
                                          : tr("Another animation is already named \"%1\".").arg(text.trimmed()));
    }
}

void AnimationSelector::newAnimation() {
    if (auto name = askName(tr("New Animation"), freeAnimationName(stores_, "animation"), -1))
        rigwell::newAnimation(stores_, *name);
}

void AnimationSelector::duplicateAnimation() {
    const AnimationFields& a = stores_.animation.state();
    const std::string base = a.animations[static_cast<std::size_t>(a.current)].name + " copy";
    if (auto name = askName(tr("Duplicate Animation"), freeAnimationName(stores_, base), -1))
        rigwell::duplicateAnimation(stores_, *name);
}

void AnimationSelector::renameAnimation() {
    const AnimationFields& a = stores_.animation.state();
    const int current = a.current;
    if (auto name = askName(tr("Rename Animation"), a.animations[static_cast<std::size_t>(current)].name, current))
        rigwell::renameAnimation(stores_, current, *name);
}

void AnimationSelector::deleteAnimation() {
    rigwell::deleteAnimation(stores_, stores_.animation.state().current);
}

}  // namespace rigwell
