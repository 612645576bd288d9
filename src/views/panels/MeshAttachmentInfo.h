#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <utility>

#include "model/Slot.h"

class QLabel;
class QPushButton;

namespace rigwell {

struct Stores;

// What the attachment section shows for a mesh or a linked mesh in place of
// the offset fields, which do nothing for it: its image and size, how many
// vertices and triangles it has, what moves it (its slot's bone or its
// weights; for a linked mesh the mesh it takes its shape from), and the
// buttons that start editing it in the viewport.
class MeshAttachmentInfo : public QWidget {
    Q_OBJECT
public:
    MeshAttachmentInfo(Stores& stores, QWidget* parent = nullptr);

    // Shows the attachment of the slot; for other kinds, nothing to show.
    void showAttachment(SlotId slot, const Attachment& attachment);

    QString imageText() const;
    QString countsText() const;
    QString movesText() const;
    QPushButton* editMeshButton() const { return editMesh_; }
    QPushButton* editWeightsButton() const { return editWeights_; }

private:
    void startEditing(bool weights);

    Stores& stores_;
    std::optional<std::pair<SlotId, std::string>> target_;
    QLabel* image_;
    QLabel* counts_;
    QLabel* moves_;
    QPushButton* editMesh_;
    QPushButton* editWeights_;
};

}  // namespace rigwell
