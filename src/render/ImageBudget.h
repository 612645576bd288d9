#pragma once

#include <QImage>

#include <atomic>
#include <memory>

namespace rigwell {

// The memory the decoded pictures of one user may take together. A picture
// is counted from before its pixels are allocated until the last copy of the
// decoded image is gone, so a project of a few kilobytes that unpacks into
// gigabytes is refused rather than exhausting the machine. Thread-safe.
class ImageBudget {
public:
    explicit ImageBudget(qint64 limitBytes) : limit_(limitBytes) {}

    // The editor's pictures: those on screen, in the history and being imported.
    static const std::shared_ptr<ImageBudget>& editor();

    // Counts `bytes` when they fit in what is left; false, counting nothing, otherwise.
    bool reserve(qint64 bytes);
    void release(qint64 bytes);

    qint64 limit() const { return limit_; }
    qint64 used() const { return used_.load(std::memory_order_relaxed); }

    // The image, counted as `bytes` (reserved before) until its last copy goes.
    static QImage hold(QImage image, std::shared_ptr<ImageBudget> budget, qint64 bytes);

private:
    const qint64 limit_;
    std::atomic<qint64> used_{0};
};

// What all the pictures of the editor, and those of one export, may take.
inline constexpr qint64 kImageBudgetBytes = 1024LL * 1024 * 1024;

}  // namespace rigwell
