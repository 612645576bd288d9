/*
 * Recolours slot pictures and picks the QPainter mode for a blend mode. The tint and the optional
 * dark colour are first reduced to seven bytes, which serve both as part of the cache key and as
 * input to the lookup tables that tint the pixels. A look that changes nothing is answered with
 * null before the cache is touched. Cached images are handed out as shared pointers, so one that
 * drops out of the cache lives on while a caller still holds it.
 */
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

// Places 0 to 3 hold the tint with its alpha, 4 to 6 the dark colour; tint() depends on this order
// when it reads look[channel + 4]. A missing dark colour gives the same bytes as black, so both
// share one cache entry.
LookBytes lookBytes(const Rgba& tint, const std::optional<Rgba>& dark) {
    const Rgba d = dark.value_or(Rgba{0, 0, 0, 1});
    return {colorByte(tint.r), colorByte(tint.g), colorByte(tint.b), colorByte(tint.a),
            colorByte(d.r),    colorByte(d.g),    colorByte(d.b)};
}

QImage tint(const QImage& source, const LookBytes& look) {
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Premultiplied: c' = la * (c * light + (a - c) * dark) = c * la * (light - dark) + a * la * dark
    // and a' = a * la: per channel one table by c and one by a, in 16.16 fixed point.
    constexpr int kShift = 16;
    constexpr double kOne = 1 << kShift;
    const double la = look[3] / 255.0;
    std::array<std::array<std::int32_t, 256>, 3> byColour{};
    std::array<std::array<std::int32_t, 256>, 3> byAlpha{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const double light = look[channel] / 255.0;
        const double dark = look[channel + 4] / 255.0;
        for (std::size_t v = 0; v < 256; ++v) {
            const double value = static_cast<double>(v);
            // An opaque tint byte of 128 without dark turns c = 255 into 128, stored as 8388608.
            // Where dark is brighter than light the entry is negative, and the alpha table makes
            // up for it.
            byColour[channel][v] = static_cast<std::int32_t>(std::lround(value * la * (light - dark) * kOne));
            // The half is added in this table only, so that the shift in channel() rounds to the
            // nearest byte instead of down.
            byAlpha[channel][v] = static_cast<std::int32_t>(std::lround((value * la * dark + 0.5) * kOne));
        }
    }
    std::array<int, 256> alphaOf{};
    for (std::size_t a = 0; a < 256; ++a) alphaOf[a] = static_cast<int>(std::lround(static_cast<double>(a) * la));
    // Rounding must not leave a colour above its alpha.
    const auto channel = [&](std::size_t index, int c, int a, int most) {
        const std::int32_t v = byColour[index][static_cast<std::size_t>(c)] + byAlpha[index][static_cast<std::size_t>(a)];
        return std::clamp(static_cast<int>(v >> kShift), 0, most);
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            // A transparent premultiplied pixel has no colour either, and tinting would leave it
            // at zero.
            if (a == 0) continue;
            const int na = alphaOf[static_cast<std::size_t>(a)];
            row[x] = qRgba(channel(0, qRed(p), a, na), channel(1, qGreen(p), a, na), channel(2, qBlue(p), a, na), na);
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
    std::shared_ptr<const QImage> get(const QImage& picture, const LookBytes& look) {
        // Qt changes this key when the picture's pixels are modified, so an edited picture is not
        // answered with an old tint.
        const qint64 key = picture.cacheKey();
        {
            const std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->picture != key || it->look != look) continue;
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().image;
            }
        }
        // Tinting runs outside the lock so that other threads can use the cache meanwhile. Two
        // threads that miss on the same look both tint it and both add an entry; the images are
        // equal, and the spare one ages out.
        auto image = std::make_shared<const QImage>(tint(picture, look));
        const std::lock_guard lock(mutex_);
        entries_.push_front({key, look, image});
        if (entries_.size() > kEntries) entries_.pop_back();
        return image;
    }

private:
    static constexpr std::size_t kEntries = 64;
    std::mutex mutex_;
    std::list<Tinted> entries_;
};

}  // namespace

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

// Tests the same byte that tinting would use, so an alpha too small to reach byte 1 counts as
// invisible.
bool slotDrawsNothing(const Slot& slot) { return colorByte(slot.tint.a) == 0; }

std::shared_ptr<const QImage> tintedPicture(const QImage& picture, const Rgba& tintColor,
                                            const std::optional<Rgba>& dark) {
    const LookBytes look = lookBytes(tintColor, dark);
    if (look == LookBytes{255, 255, 255, 255, 0, 0, 0}) return nullptr;
    static TintCache cache;
    return cache.get(picture, look);
}

}  // namespace rigwell
