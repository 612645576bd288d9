#pragma once

#include <QWidget>

#include "model/Store.h"

namespace rigwell {

struct Stores;

// The editor's top-level view: lays out the strips and panels and keeps the
// window title in step with the current project path.
class EditorRoot : public QWidget {
    Q_OBJECT
public:
    explicit EditorRoot(Stores& stores, QWidget* parent = nullptr);

    // The window title for the current project path.
    QString title() const;

    QWidget* toolbarStrip() const { return toolbarStrip_; }
    QWidget* leftColumn() const { return leftColumn_; }
    QWidget* bonesPanelArea() const { return bonesArea_; }
    QWidget* slotsPanelArea() const { return slotsArea_; }
    QWidget* viewportArea() const { return viewportArea_; }
    QWidget* rightColumn() const { return rightColumn_; }
    QWidget* timelineStrip() const { return timelineStrip_; }
    QWidget* statusBarStrip() const { return statusBarStrip_; }

signals:
    void titleChanged(const QString& title);

private:
    void applyTitle();

    Stores& stores_;
    QString lastTitle_;
    QWidget* toolbarStrip_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QWidget* bonesArea_ = nullptr;
    QWidget* slotsArea_ = nullptr;
    QWidget* viewportArea_ = nullptr;
    QWidget* rightColumn_ = nullptr;
    QWidget* timelineStrip_ = nullptr;
    QWidget* statusBarStrip_ = nullptr;
    Subscription editorSubscription_;
};

}  // namespace rigwell
