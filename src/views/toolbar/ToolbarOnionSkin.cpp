/*
 * Opens a pop-up menu that holds a form of three spin boxes, each filled from the editor's current
 * settings and writing its own field back when its value changes. The menu deletes itself, and the
 * form with it, on closing.
 */
#include "views/toolbar/ToolbarOnionSkin.h"

#include <QFormLayout>
#include <QMenu>
#include <QSpinBox>
#include <QWidgetAction>

#include "model/EditorState.h"

namespace rigwell {

void showOnionSkinSettings(EditorState& editor, QPoint globalPos, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("onionSkinSettings"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QWidget(menu);
    auto* layout = new QFormLayout(form);
    layout->setContentsMargins(12, 8, 12, 8);
    const OnionSkin now = editor.state().onionSkin;
    const auto field = [&](const QString& label, int value, int maximum, const char* name, int OnionSkin::*member) {
        auto* box = new QSpinBox(form);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(1, maximum);
        box->setValue(value);
        layout->addRow(label, box);
        // Connected after setValue, so filling in the initial value writes nothing to the editor.
        // `editor` is held by reference and must outlive the menu.
        QObject::connect(box, &QSpinBox::valueChanged, box, [&editor, member](int v) {
            // Read afresh at each change: starting from `now` would undo what the other boxes have
            // set since the menu opened.
            OnionSkin settings = editor.state().onionSkin;
            settings.*member = v;
            editor.setOnionSkin(settings);
        });
    };
    field(QStringLiteral("Ghosts before"), now.before, OnionSkin::kMaxCount, "onionBefore", &OnionSkin::before);
    field(QStringLiteral("Ghosts after"), now.after, OnionSkin::kMaxCount, "onionAfter", &OnionSkin::after);
    field(QStringLiteral("Frames apart"), now.step, OnionSkin::kMaxStep, "onionStep", &OnionSkin::step);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(form);
    menu->addAction(holder);
    menu->popup(globalPos);
}

}  // namespace rigwell
