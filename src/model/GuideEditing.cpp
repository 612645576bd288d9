/*
 * Adds bounding boxes and points to slots and edits the vertices of a box, changing the slot store
 * inside an EditScope so that undo covers it. Both kinds are added through addGuide. The vertex
 * edits follow one path: shownBox finds the box, the index is checked, a copy of the vertices is
 * changed, and setVertices hands that copy to the store. The checks come before the scope opens,
 * so a refused call leaves the history alone.
 */
#include "model/GuideEditing.h"

#include "model/AttachmentKinds.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// Goes into the EditKey's field. The vertex index is not part of the key, so moves under one drag
// number join whichever vertex they touch.
constexpr int kBoxVertexDrag = 1;

// Counting starts at 2: with "point" and "point 2" taken, the result is "point 3". Names are
// compared across the slot's skins, not just the shown one.
std::string freeName(const Stores& stores, SlotId slotId, const std::string& base) {
    const auto taken = [&](const std::string& name) {
        for (const Attachment& a : stores.slots.state().attachments)
            if (a.slotId == slotId && a.name == name) return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + " " + std::to_string(n);
    return name;
}

std::optional<std::string> addGuide(Stores& stores, SlotId slotId, AttachmentKind kind, const std::string& base,
                                    const char* step) {
    if (!stores.slots.findSlot(slotId)) return std::nullopt;
    Attachment guide;
    guide.name = freeName(stores, slotId, base);
    guide.type = std::string(attachmentKind(kind).type);
    guide.skin = stores.slots.state().shownSkin;
    // A new box is 50 by 50, centred on the origin; a point is given no vertices here.
    if (kind == AttachmentKind::BoundingBox) guide.vertices = {{-25, -25}, {25, -25}, {25, 25}, {-25, 25}};
    const EditScope edit(stores.history, step);
    // Copied first because guide is moved from on the next line, while the name is still needed
    // twice.
    const std::string name = guide.name;
    stores.slots.addAttachment(slotId, std::move(guide));
    stores.slots.setSlotAttachment(slotId, name);
    return name;
}

// The box the slot shows under that name in the shown skin.
const Attachment* shownBox(const Stores& stores, SlotId slotId, const std::string& name) {
    const auto& slots = stores.slots.state();
    const Attachment* box = skinAttachment(slots.attachments, slotId, name, slots.shownSkin);
    return box && kindOf(*box) == AttachmentKind::BoundingBox ? box : nullptr;
}

void setVertices(Stores& stores, const Attachment& box, std::vector<Point> vertices) {
    AttachmentPatch patch;
    patch.vertices = std::move(vertices);
    stores.slots.updateAttachment(box.slotId, box.name, patch, box.skin);
}

}  // namespace

std::optional<std::string> addBoundingBox(Stores& stores, SlotId slotId) {
    return addGuide(stores, slotId, AttachmentKind::BoundingBox, "bounding box", "Add Bounding Box");
}

std::optional<std::string> addPoint(Stores& stores, SlotId slotId) {
    return addGuide(stores, slotId, AttachmentKind::Point, "point", "Add Point");
}

void dragBoxVertex(Stores& stores, std::int64_t drag, SlotId slotId, const std::string& name, std::size_t vertex,
                   Point to) {
    const Attachment* box = shownBox(stores, slotId, name);
    if (!box || vertex >= box->vertices.size()) return;
    std::vector<Point> vertices = box->vertices;
    vertices[vertex] = to;
    const EditScope edit(stores.history, "Move Vertex", EditKey{kAttachmentDragEdit, drag, kBoxVertexDrag});
    setVertices(stores, *box, std::move(vertices));
}

std::optional<std::size_t> insertBoxVertex(Stores& stores, SlotId slotId, const std::string& name, std::size_t vertex) {
    const Attachment* box = shownBox(stores, slotId, name);
    if (!box || vertex >= box->vertices.size()) return std::nullopt;
    std::vector<Point> vertices = box->vertices;
    const Point a = vertices[vertex];
    // The modulo closes the outline: in a box of four, vertex 3 pairs with vertex 0 and the new
    // one lands at index 4.
    const Point b = vertices[(vertex + 1) % vertices.size()];
    // Between (25, -25) at index 1 and (25, 25) at index 2 this puts (25, 0) at index 2.
    vertices.insert(vertices.begin() + static_cast<std::ptrdiff_t>(vertex + 1), Point{(a.x + b.x) / 2, (a.y + b.y) / 2});
    const EditScope edit(stores.history, "Add Vertex");
    setVertices(stores, *box, std::move(vertices));
    return vertex + 1;
}

bool removeBoxVertex(Stores& stores, SlotId slotId, const std::string& name, std::size_t vertex) {
    const Attachment* box = shownBox(stores, slotId, name);
    // The count is tested before the erase, so a triangle is refused and a box of four may drop to
    // three.
    if (!box || vertex >= box->vertices.size() || box->vertices.size() <= 3) return false;
    std::vector<Point> vertices = box->vertices;
    vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(vertex));
    const EditScope edit(stores.history, "Remove Vertex");
    setVertices(stores, *box, std::move(vertices));
    return true;
}

}  // namespace rigwell
