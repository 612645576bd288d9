#pragma once

// Names of the Spine 4.1 binary skeleton, each at the number the binary form
// gives it, as the 4.1 JSON form spells it. The binary writer and reader
// both go by these lists.

namespace rigwell {

// The words of the form's enums (Utils.enumValue reads them with their first
// letter upper-cased).
inline constexpr const char* kSpineTransformModes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                                       "noScaleOrReflection"};
inline constexpr const char* kSpineBlendModes[] = {"normal", "additive", "multiply", "screen"};
inline constexpr const char* kSpinePositionModes[] = {"fixed", "percent"};
inline constexpr const char* kSpineSpacingModes[] = {"length", "fixed", "percent", "proportional"};
inline constexpr const char* kSpineRotateModes[] = {"tangent", "chain", "chainScale"};
inline constexpr const char* kSpineSequenceModes[] = {"hold", "once", "loop", "pingpong", "onceReverse", "loopReverse",
                                                      "pingpongReverse"};

// The timelines, at the number of their type byte: for a bone's, also how
// many values a key holds and the value a key's missing member takes. The
// reader goes by all three lists, the writer by the bone list.

struct SpineTimelineType {
    const char* name;
    int values;
    double fallback;
};

// A bone's: one value ("value") or two ("x" and "y").
inline constexpr SpineTimelineType kSpineBoneTimelines[] = {
    {"rotate", 1, 0}, {"translate", 2, 0}, {"translatex", 1, 0}, {"translatey", 1, 0}, {"scale", 2, 1},
    {"scalex", 1, 1}, {"scaley", 1, 1},    {"shear", 2, 0},      {"shearx", 1, 0},     {"sheary", 1, 0}};

// A slot's: the attachment's name, or the colour channels (the light colour's
// with or without alpha, and the dark colour's).
inline constexpr const char* kSpineSlotTimelines[] = {"attachment", "rgba", "rgb", "rgba2", "rgb2", "alpha"};

// A path constraint's.
inline constexpr const char* kSpinePathTimelines[] = {"position", "spacing", "mix"};

inline const char* timelineName(const SpineTimelineType& type) { return type.name; }
inline const char* timelineName(const char* name) { return name; }

}  // namespace rigwell
