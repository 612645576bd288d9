#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "io/ProjectDocument.h"

namespace rigwell {

// Something of a Spine skeleton the project cannot hold, named for the
// import's report: its kind ("transform constraint", "rgba timeline") and
// where it stands ("animations.walk.slots.head.rgba").
struct SpineImportNote {
    std::string kind;
    std::string name;
};

// An attachment of the document whose picture is the atlas region (or the
// image file) `path`.
struct SpineRegionUse {
    std::size_t attachment = 0;  // into document.attachments
    std::string path;
    std::string where;           // the skin member, for messages
    // For a region shown as a sequence: which of its pictures this is (else -1).
    int sequenceImage = -1;
};

// An event whose sound is the file `path` in the skeleton's audio folder.
struct SpineAudioUse {
    std::size_t event = 0;  // into document.events
    std::string path;
    std::string where;
};

struct SpineImportChoices {
    std::optional<int> fps;  // else chosen from the keys' times
};

// A Spine skeleton read into a project document, its pictures still to be
// cut from the atlas.
struct SpineSkeletonImport {
    ProjectDocument document;
    std::vector<SpineRegionUse> regions;
    // Unsupported content, listed and left out.
    std::vector<SpineImportNote> unsupported;
    // Keys that lie on no frame of the chosen rate, placed on the nearest,
    // and keys or curves changed to fit (with the reason).
    std::vector<SpineImportNote> moved;
    int fps = 30;
    // The skeleton's "images" folder, as written in the file (may be empty).
    std::string imagesFolder;
    // The skeleton's "audio" folder, as written in the file (may be empty),
    // and the events' sounds to load from it.
    std::string audioFolder;
    std::vector<SpineAudioUse> audio;
};

// The frame rates tried, lowest first, when no rate is given.
inline constexpr int kSpineImportRates[] = {24, 25, 30, 60, 120};
// How far a key may lie from a frame and still count as on it, in seconds.
inline constexpr double kSpineFrameTolerance = 0.0005;

// The lowest rate of kSpineImportRates on which every time lies within the
// tolerance of a frame; none when no rate fits them all.
std::optional<int> spineFrameRate(const std::vector<double>& times);

// Reads a Spine 4.1 skeleton JSON text. Bones (inheritance, shear, setup
// pose), slots (setup attachment), every skin's region (and region
// sequence), mesh, linked-mesh, bounding-box and point attachments, the
// IK constraints, the events, and the rotate, translate, scale, shear (and
// their one-axis forms), attachment, sequence, event, ik and deform
// timelines become the document, the animations in the file's order; every
// curve is carried over as the runtime samples it.
// Fails, naming the member ("bones[2].parent: no bone named \"hip\""), on a
// text that is not JSON, a member of the wrong type, or a name that refers
// to nothing.
Result<SpineSkeletonImport> readSpineSkeletonJson(std::string_view text, const SpineImportChoices& choices = {});

// "transform constraint \"aim\"" lines, one per note.
std::string spineImportNotesText(const std::vector<SpineImportNote>& notes);

}  // namespace rigwell
