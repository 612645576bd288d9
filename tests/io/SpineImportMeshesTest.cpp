// The Spine import's mesh reader across skins: a linked mesh finds its
// parent in the skin it names (the default skin when it names none, as the
// runtime does), and its own deform keys take the parent's geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/SpineImportReading.h"

namespace rigwell {
namespace {

using namespace spine_import;

struct Parsed {
    std::string text;
    JsonTree tree;
};

// A JSON text parsed, kept with its tree.
std::unique_ptr<Parsed> parse(const std::string& text) {
    auto p = std::make_unique<Parsed>();
    p->text = text;
    p->text.reserve(text.size() + JsonTree::kReadAhead);
    const auto error = p->tree.parse(p->text, p->text.capacity(), 64);
    EXPECT_FALSE(error) << *error;
    return p;
}

// A fan of `count` vertices (3 or more) on a circle.
std::string meshOf(int count) {
    std::string uvs, vertices, triangles;
    for (int i = 0; i < count; ++i) {
        const double a = 6.283185307179586 * i / count;
        const std::string sep = i ? ", " : "";
        uvs += sep + std::to_string(0.5 + 0.5 * std::cos(a)) + ", " + std::to_string(0.5 + 0.5 * std::sin(a));
        vertices += sep + std::to_string(10 * std::cos(a)) + ", " + std::to_string(10 * std::sin(a));
        if (i >= 2) triangles += std::string(i > 2 ? ", " : "") + "0, " + std::to_string(i - 1) + ", " + std::to_string(i);
    }
    return R"({"type": "mesh", "hull": )" + std::to_string(count) + R"(, "uvs": [)" + uvs + R"(], "vertices": [)" +
           vertices + R"(], "triangles": [)" + triangles + "]}";
}

class SpineImportMeshSkins : public ::testing::Test {
protected:
    SpineImportMeshSkins() {
        Bone root;
        root.id = 1;
        root.name = "root";
        bones.push_back(root);
        Slot slot;
        slot.id = 1;
        slot.name = "s";
        slot.boneId = 1;
        slots.push_back(slot);
    }

    // Reads `text` as the attachment `name` of `skin` into the list.
    void read(const std::string& text, const std::string& name, AttachmentSkinId skin) {
        auto parsed = parse(text);
        auto a = meshes.read(parsed->tree.root(), "skins." + name, 1, name, skin, notes);
        ASSERT_TRUE(a);
        list.push_back(std::move(*a));
    }

    const Attachment& named(const std::string& name, AttachmentSkinId skin) const {
        for (const Attachment& a : list)
            if (a.name == name && a.skin == skin) return a;
        ADD_FAILURE() << "no " << name;
        return list.front();
    }

    std::vector<Bone> bones;
    std::vector<Slot> slots;
    SpineMeshes meshes{bones, slots};
    std::vector<Attachment> list;
    std::vector<SpineImportNote> notes, moved;
    const std::vector<AttachmentSkin> skins = {{1, "armour"}, {2, "gold"}};
};

TEST_F(SpineImportMeshSkins, ALinkedMeshTakesItsParentFromTheSkinItNames) {
    // The same name in three skins, each with its own count of vertices.
    read(meshOf(4), "body", 0);
    read(meshOf(3), "body", 1);
    read(meshOf(5), "body", 2);
    read(R"({"type": "linkedmesh", "parent": "body", "skin": "armour", "timelines": false})", "cape", 2);
    read(R"({"type": "linkedmesh", "parent": "body"})", "plain", 2);
    EXPECT_TRUE(meshes.link(list, skins, notes).empty());
    EXPECT_EQ(named("cape", 2).link->skin, std::optional<int>(1));
    // Without a skin the runtime looks in the default skin, not the linked mesh's own.
    EXPECT_EQ(named("plain", 2).link->skin, std::optional<int>(0));

    // The cape's own deform keys are as long as the armour's body needs (3
    // vertices), and refused past them.
    auto keys = parse(R"([{"vertices": [1, 2, 3, 4, 5, 6]}])");
    const auto deform = meshes.readDeformOf(&named("cape", 2), "cape", keys->tree.root(), "deform", notes, moved);
    ASSERT_TRUE(deform);
    EXPECT_EQ(deform->target, named("cape", 2).link->id);
    EXPECT_EQ(deform->keys.at(0).list, (std::vector<double>{1, -2, 3, -4, 5, -6}));
    auto tooLong = parse(R"([{"vertices": [1, 2, 3, 4, 5, 6, 7]}])");
    EXPECT_THROW(meshes.readDeformOf(&named("cape", 2), "cape", tooLong->tree.root(), "deform", notes, moved), Refusal);
}

TEST_F(SpineImportMeshSkins, AParentMissingFromTheNamedSkinOrASkinNotThereIsRefused) {
    read(meshOf(3), "body", 1);
    read(R"({"type": "linkedmesh", "parent": "body"})", "cape", 1);
    try {
        meshes.link(list, skins, notes);
        ADD_FAILURE() << "a parent only in another skin was taken";
    } catch (const Refusal& r) {
        EXPECT_NE(r.message.find("skins.cape.parent"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("the skin \"default\" has no mesh \"body\""), std::string::npos) << r.message;
    }

    SpineMeshes again{bones, slots};
    std::vector<Attachment> other;
    auto text = parse(R"({"type": "linkedmesh", "parent": "body", "skin": "silver"})");
    other.push_back(*again.read(text->tree.root(), "skins.cape", 1, "cape", 1, notes));
    try {
        again.link(other, skins, notes);
        ADD_FAILURE() << "a skin that is not there was taken";
    } catch (const Refusal& r) {
        EXPECT_NE(r.message.find("skins.cape.skin: no skin named \"silver\""), std::string::npos) << r.message;
    }
}

}  // namespace
}  // namespace rigwell
