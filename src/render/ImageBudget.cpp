#include "render/ImageBudget.h"

#include <utility>

namespace rigwell {

namespace {

struct Held {
    QImage image;
    std::shared_ptr<ImageBudget> budget;
    qint64 bytes;
};

void releaseHeld(void* info) {
    auto* held = static_cast<Held*>(info);
    held->budget->release(held->bytes);
    delete held;
}

}  // namespace

const std::shared_ptr<ImageBudget>& ImageBudget::editor() {
    static const auto budget = std::make_shared<ImageBudget>(kImageBudgetBytes);
    return budget;
}

bool ImageBudget::reserve(qint64 bytes) {
    qint64 now = used_.load(std::memory_order_relaxed);
    do {
        if (bytes > limit_ - now) return false;
    } while (!used_.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
    return true;
}

void ImageBudget::release(qint64 bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

QImage ImageBudget::hold(QImage image, std::shared_ptr<ImageBudget> budget, qint64 bytes) {
    if (image.isNull()) {
        budget->release(bytes);
        return image;
    }
    auto* held = new Held{std::move(image), std::move(budget), bytes};
    QImage& own = held->image;
    // The one copy of the pixels, so bits() does not copy them; the view
    // keeps the holder, and with it the count, until its last copy goes.
    uchar* pixels = own.bits();
    QImage view(pixels, own.width(), own.height(), own.bytesPerLine(), own.format(), &releaseHeld, held);
    if (own.colorSpace().isValid()) view.setColorSpace(own.colorSpace());
    return view;
}

}  // namespace rigwell
