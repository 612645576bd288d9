#include "render/RasterBands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <latch>
#include <mutex>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>

#include "base/Processors.h"

namespace rigwell {

namespace {

double devicePixelRatioOf(const QPainter& painter) {
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Rows this far out cannot be on any surface; a far zoom must not turn into
// millions of bands.
bool reasonable(double top, double bottom) {
    return std::isfinite(top) && std::isfinite(bottom) && std::abs(top) < 1e6 && std::abs(bottom) < 1e6;
}

// Bands thinner than this cost more in set-up than they save.
constexpr int kMinParallelRows = 2 * kSerialFillRows;

// Its own threads, so that long jobs on the global pool (decoding, sound)
// never hold up a redraw.
QThreadPool& bandThreads() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;  // lives as long as the program
        threads->setMaxThreadCount(std::max(1, usableProcessors() - 1));
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

}  // namespace

int gridRowAfter(int row) {
    // Rounds towards minus infinity, also above the surface.
    const int cell = row >= 0 ? row / kSerialFillRows : -((-row - 1) / kSerialFillRows) - 1;
    return (cell + 1) * kSerialFillRows;
}

int parallelBandCount(const QImage& image) {
    const double ratio = image.devicePixelRatio();
    const int threads = usableProcessors();
    if (ratio != std::round(ratio) || threads <= 1) return 1;
    // Two bands a thread, taken as threads come free: a band crowded with
    // pictures does not keep the others waiting.
    return std::clamp(std::min(2 * threads, image.height() / kMinParallelRows), 1, 16);
}

void paintInParallelBands(QImage& image, int bands,
                          const std::function<void(QPainter& painter, int band, int first, int end)>& paint) {
    const int height = image.height();
    // Seams fall on the grid of serial bands, so every picture is cut into
    // the same pieces whatever the number of bands.
    const int cells = (height + kSerialFillRows - 1) / kSerialFillRows;
    bands = std::min(bands, cells);
    if (bands <= 1) {
        QPainter painter(&image);
        paint(painter, 0, 0, height);
        return;
    }
    // Each band paints through its own image object over the same pixels, so
    // the threads share no Qt object; the clips keep their rows apart.
    uchar* const bits = image.bits();
    const double ratio = image.devicePixelRatio();
    const auto seam = [&](int band) { return std::min(height, cells * band / bands * kSerialFillRows); };
    const int workers = std::clamp(usableProcessors(), 1, bands);
    std::atomic<int> nextBand{0};
    std::latch done(workers);
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&](int worker) {
        for (int band = nextBand++; band < bands; band = nextBand++) {
            const int first = seam(band);
            const int end = seam(band + 1);
            try {
                QImage view(bits, image.width(), height, image.bytesPerLine(), image.format());
                view.setDevicePixelRatio(ratio);
                QPainter painter(&view);
                painter.setClipRect(QRectF(0, first / ratio, image.width() / ratio, (end - first) / ratio));
                paint(painter, worker, first, end);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
        done.count_down();
    };
    for (int worker = 1; worker < workers; ++worker) bandThreads().start([&work, worker] { work(worker); });
    work(0);
    done.wait();
    if (failure) std::rethrow_exception(failure);
}

void fillRectInBands(QPainter& painter, const QRectF& rect, const QColor& colour) {
    const double ratio = devicePixelRatioOf(painter) * std::abs(painter.worldTransform().m22());
    const double rows = rect.height() * ratio;
    if (!(rows > kSerialFillRows) || !(ratio > 0) || !reasonable(rect.top() * ratio, rect.bottom() * ratio)) {
        painter.fillRect(rect, colour);
        return;
    }
    // Neighbouring bands share their edge exactly, so no row is filled twice.
    const double step = kSerialFillRows / ratio;
    for (double top = rect.top(); top < rect.bottom(); top += step) {
        const double bottom = std::min(top + step, rect.bottom());
        painter.fillRect(QRectF(rect.left(), top, rect.width(), bottom - top), colour);
    }
}

void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image) {
    const QTransform frame = painter.worldTransform();
    const QRectF logical = frame.mapRect(target);
    const double ratio = devicePixelRatioOf(painter);
    if (!reasonable(logical.top() * ratio, logical.bottom() * ratio)) {
        painter.drawImage(target, image);
        return;
    }
    // Bands are cut on device rows, and only on the rows the device has. The
    // clip is given in logical units, which map back onto those same rows.
    const QRect view = painter.viewport();
    int first = std::max(static_cast<int>(std::floor(logical.top() * ratio)),
                         static_cast<int>(std::floor(view.top() * ratio)));
    int end = std::min(static_cast<int>(std::ceil(logical.bottom() * ratio)),
                       static_cast<int>(std::ceil((view.bottom() + 1) * ratio)));
    // A picture within one cell of the grid is drawn whole, unclipped.
    if (end - 1 < gridRowAfter(first)) {
        painter.drawImage(target, image);
        return;
    }
    // Under a caller's clip only the cells it reaches are worth visiting; the
    // cells are the same, so each row comes out as without that clip.
    if (painter.hasClipping()) {
        const QRectF clip = frame.mapRect(painter.clipBoundingRect());
        first = std::max(first, static_cast<int>(std::floor(clip.top() * ratio)));
        end = std::min(end, static_cast<int>(std::ceil(clip.bottom() * ratio)));
    }
    const double left = std::floor(logical.left()) - 1;
    const double width = std::ceil(logical.right()) + 1 - left;
    for (int row = first; row < end; row = gridRowAfter(row)) {
        const int bandEnd = std::min(gridRowAfter(row), end);
        painter.save();  // brings back the caller's clip after each band
        painter.setWorldTransform(QTransform());
        painter.setClipRect(QRectF(left, row / ratio, width, (bandEnd - row) / ratio), Qt::IntersectClip);
        painter.setWorldTransform(frame);
        painter.drawImage(target, image);
        painter.restore();
    }
}

}  // namespace rigwell
