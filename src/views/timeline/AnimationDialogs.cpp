/*
 * Runs the animation commands behind the user's choices. Each asking command works out a suggested
 * name, has one shared prompt repeat until a usable name comes back, and only then calls the
 * model's edit. A cancelled prompt yields no name, so the edit is skipped. Delete asks nothing and
 * goes straight to the model.
 */
#include "views/timeline/AnimationDialogs.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <optional>
#include <string>

#include "model/AnimationEditing.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("AnimationDialogs", text); }

// Asks for a name until it is free; none when the user cancels.
std::optional<std::string> askName(Stores& stores, QWidget* parent, const QString& title, const std::string& suggested,
                                   int except) {
    QString text = QString::fromStdString(suggested);
    for (;;) {
        bool ok = false;
        // The entry is read back into text, so after a refusal the next prompt opens with what the
        // user typed, not the first suggestion.
        text = QInputDialog::getText(parent, title, tr("Name:"), QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        const std::string name = text.trimmed().toStdString();
        // Rename passes the current animation's index as except, so that its own name doesn't
        // count as taken; -1 matches no index.
        if (animationNameFree(stores, name, except)) return name;
        QMessageBox::warning(parent, title,
                             name.empty() ? tr("An animation needs a name.")
                                          : tr("Another animation is already named \"%1\".").arg(text.trimmed()));
    }
}

// Needs current to be a valid index. The reference points into the store's state, so use or copy
// it before any edit.
const std::string& currentName(const Stores& stores) {
    const AnimationFields& a = stores.animation.state();
    return a.animations[static_cast<std::size_t>(a.current)].name;
}

}  // namespace

void askNewAnimation(Stores& stores, QWidget* parent) {
    if (auto name = askName(stores, parent, tr("New Animation"), freeAnimationName(stores, "animation"), -1))
        newAnimation(stores, *name);
}

void askDuplicateAnimation(Stores& stores, QWidget* parent) {
    const std::string base = currentName(stores) + " copy";
    if (auto name = askName(stores, parent, tr("Duplicate Animation"), freeAnimationName(stores, base), -1))
        duplicateAnimation(stores, *name);
}

void askRenameAnimation(Stores& stores, QWidget* parent) {
    const int current = stores.animation.state().current;
    if (auto name = askName(stores, parent, tr("Rename Animation"), currentName(stores), current))
        renameAnimation(stores, current, *name);
}

void deleteCurrentAnimation(Stores& stores) { deleteAnimation(stores, stores.animation.state().current); }

}  // namespace rigwell
