#include "render/SlotLookDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
#include <utility>

namespace rigwell {

namespace {

// The colours as the bytes a picture is tinted with.
using LookBytes = std::array<int, 7>;

LookBytes lookBytes(const Rgba &tint, const std::optional<Rgba> &dark) {
  const Rgba d = dark.value_or(Rgba{0, 0, 0, 1});
  return {colorByte(tint.r), colorByte(tint.g), colorByte(tint.b),
          colorByte(tint.a), colorByte(d.r),    colorByte(d.g),
          colorByte(d.b)};
}

QImage tint(const QImage &source, const LookBytes &look) {
  QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::array<double, 7> unit{};
  for (std::size_t i = 0; i < unit.size(); ++i)
    unit[i] = look[i] / 255.0;
  const auto [lr, lg, lb, la, dr, dg, db] = unit;
  // Premultiplied: c' = la * (c * light + (a - c) * dark), a' = a * la.
  const auto channel = [&](int c, int a, double light, double darkChannel) {
    const double v = la * (c * light + (a - c) * darkChannel);
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  for (int y = 0; y < out.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = row[x];
      const int a = qAlpha(p);
      if (a == 0)
        continue;
      const int na = static_cast<int>(std::lround(a * la));
      // Rounding must not leave a colour above its alpha.
      const int r = std::min(channel(qRed(p), a, lr, dr), na);
      const int g = std::min(channel(qGreen(p), a, lg, dg), na);
      const int b = std::min(channel(qBlue(p), a, lb, db), na);
      row[x] = qRgba(r, g, b, na);
    }
  }
  return out;
}

struct Tinted {
  qint64 picture;
  LookBytes look;
  std::shared_ptr<const QImage> image;
};

// The last few pictures tinted, most recent first. Exports draw on several
// threads, hence the lock.
class TintCache {
public:
  std::shared_ptr<const QImage> get(const QImage &picture,
                                    const LookBytes &look) {
    const qint64 key = picture.cacheKey();
    {
      const std::lock_guard lock(mutex_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->picture != key || it->look != look)
          continue;
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().image;
      }
    }
    auto image = std::make_shared<const QImage>(tint(picture, look));
    const std::lock_guard lock(mutex_);
    entries_.push_front({key, look, image});
    if (entries_.size() > kEntries)
      entries_.pop_back();
    return image;
  }

private:
  static constexpr std::size_t kEntries = 64;
  std::mutex mutex_;
  std::list<Tinted> entries_;
};

} // namespace

QPainter::CompositionMode compositionOf(BlendMode blend) {
  switch (blend) {
  case BlendMode::Normal:
    break;
  case BlendMode::Additive:
    return QPainter::CompositionMode_Plus;
  case BlendMode::Multiply:
    return QPainter::CompositionMode_Multiply;
  case BlendMode::Screen:
    return QPainter::CompositionMode_Screen;
  }
  return QPainter::CompositionMode_SourceOver;
}

bool slotDrawsNothing(const Slot &slot) { return colorByte(slot.tint.a) == 0; }

std::shared_ptr<const QImage> tintedPicture(const QImage &picture,
                                            const Rgba &tintColor,
                                            const std::optional<Rgba> &dark) {
  const LookBytes look = lookBytes(tintColor, dark);
  if (look == LookBytes{255, 255, 255, 255, 0, 0, 0})
    return nullptr;
  static TintCache cache;
  return cache.get(picture, look);
}

} // namespace rigwell
