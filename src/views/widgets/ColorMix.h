#pragma once

#include <QColor>

namespace rigwell {

// The editor's one colour mix, as CSS transitions mix: in premultiplied
// colour, so that fading from transparent passes through no grey. t is
// clamped to 0..1.
QColor mixColor(const QColor& from, const QColor& to, qreal t);

}  // namespace rigwell
