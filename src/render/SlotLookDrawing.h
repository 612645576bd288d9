#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QPainter>

#include "model/Slot.h"

namespace rigwell {

// How a slot's picture is laid over what is behind it: normal is source-over,
// additive adds (QPainter's Plus), multiply and screen are QPainter's modes
// of those names. All work on premultiplied colour, as the runtime's
// premultiplied blending does, and keep the alpha of what lies behind.
QPainter::CompositionMode compositionOf(BlendMode blend);

// Whether the slot's colour leaves nothing to see (alpha 0 or below).
bool slotDrawsNothing(const Slot& slot);

// The picture as the slot's colour shows it, or null where it shows the
// picture unchanged (white, opaque, no dark colour). Straight colour s of a
// pixel becomes s * tint + (1 - s) * dark (the dark colour added where the
// picture is dark, as the runtime's two-colour tint does), its alpha
// alpha * tint alpha; each channel clamped to 0 ... 1 and taken as a byte.
// Kept for a few pictures and colours, so a still pose is tinted once.
std::shared_ptr<const QImage> tintedPicture(const QImage& picture, const Rgba& tint, const std::optional<Rgba>& dark);

}  // namespace rigwell
