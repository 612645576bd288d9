/*
 * Turns the background and the attachments' data URLs into decoded images in passes over one list.
 * The list is gathered first, with equal attachment texts entered once; then the sources are read
 * in parallel and their decoded sizes added up; only when the sum fits the budget are they
 * decoded, again in parallel. The vectors pictures, sources and results share one index, and the
 * background, when present, holds index 0. A parallel job writes just its own index, so no lock is
 * needed, and failures are sorted out afterwards on the calling thread.
 */
#include "media/ExportPictures.h"

#include "base/Processors.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "render/ImageBudget.h"
#include "render/ImageDecoder.h"

namespace rigwell {

namespace {

// Runs job(i) for every i below count on every processor. A job must not throw.
template <class Job>
void sideBySide(std::size_t count, const Job& job) {
    // The shared counter hands out each index once, so a thread that drew a quick job takes the
    // next one at once. It and the closure are declared before the threads and so outlive them.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) job(i);
    };
    // The calling thread is one of the workers, hence the loop from 1: three jobs on eight
    // processors start two threads. With a count of 0 none start and work() returns at once.
    const std::size_t workers = std::min<std::size_t>(count, static_cast<std::size_t>(usableProcessors()));
    // Joined on every way out of the block.
    std::vector<std::jthread> threads;
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
}

struct Picture {
    std::string name;  // what the messages call it
    const std::string* dataUrl;
    // Becomes the key of the decoded image; dataUrl points to the same string.
    SharedText text;
};

std::string pictureSize(const ImageSource& source) {
    return std::to_string(source.size.width()) + " x " + std::to_string(source.size.height()) + ", " +
           megabytesText(source.decodedBytes()).toStdString();
}

// Names the largest pictures first: those are the ones to make smaller.
std::string overBudget(const std::vector<Picture>& pictures, const std::vector<ImageSource>& sources, qint64 total) {
    // Sources that could not be read have no size to show and are left out of the message.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (sources[i].ok() && sources[i].size.isValid()) order.push_back(i);
    }
    // Stable, so pictures of equal decoded size keep their list order in the message.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sources[a].decodedBytes() > sources[b].decodedBytes(); });
    constexpr std::size_t kNamed = 6;
    std::string named;
    for (std::size_t k = 0; k < std::min(order.size(), kNamed); ++k) {
        if (!named.empty()) named += ", ";
        named += pictures[order[k]].name + " (" + pictureSize(sources[order[k]]) + ")";
    }
    // Nine pictures give six names and "and 3 more".
    if (order.size() > kNamed) named += " and " + std::to_string(order.size() - kNamed) + " more";
    return "The pictures of the project take " + megabytesText(total).toStdString() +
           " decoded, more than the " + megabytesText(kImageBudgetBytes).toStdString() +
           " an export may use for them together: " + named;
}

}  // namespace

Result<ExportPictures> decodeExportPictures(const std::vector<Attachment>& attachments, const SharedText& background) {
    using Answer = Result<ExportPictures>;
    std::vector<Picture> pictures;
    if (background && !background->empty()) pictures.push_back({"the background image", background.get(), background});
    // Compares texts by content, not by address. The background is not entered, so an attachment
    // with the same picture gets its own index, and the image at index 0 can be moved out below.
    std::unordered_set<std::string_view> seen;
    for (const Attachment& attachment : attachments) {
        if (!attachment.imageData || attachment.imageData->empty()) continue;
        if (seen.insert(std::string_view(*attachment.imageData)).second)
            pictures.push_back({"\"" + attachment.name + "\"", attachment.imageData.get(), attachment.imageData});
        if (!attachment.sequence) continue;
        // Every image of a sequence: any may be shown.
        for (const SequenceImage& image : attachment.sequence->images) {
            if (!image.imageData || image.imageData->empty()) continue;
            if (seen.insert(std::string_view(*image.imageData)).second)
                pictures.push_back({"\"" + image.imagePath + "\"", image.imageData.get(), image.imageData});
        }
    }
    const bool hasBackground = background && !background->empty();

    std::vector<ImageSource> sources(pictures.size());
    sideBySide(pictures.size(), [&](std::size_t i) {
        try {
            sources[i] = readImageSource(*pictures[i].dataUrl);
        } catch (const std::exception& failure) {
            sources[i].error = QString::fromUtf8(failure.what());
        }
    });
    qint64 total = 0;
    for (const ImageSource& source : sources) {
        // Only sources with a known size count towards the sum; a sum equal to the budget still
        // passes.
        if (source.ok() && source.size.isValid()) total += source.decodedBytes();
    }
    if (total > kImageBudgetBytes) return Answer::failure(overBudget(pictures, sources, total));

    const auto budget = std::make_shared<ImageBudget>(kImageBudgetBytes);
    std::vector<ImageLoadResult> results(pictures.size());
    sideBySide(pictures.size(), [&](std::size_t i) {
        // A failure stays with its picture: an exception must not leave a thread.
        try {
            results[i] = decodeImageSource(sources[i], budget);
        } catch (const std::exception& failure) {
            results[i].error = QString::fromUtf8(failure.what());
        }
        sources[i] = ImageSource();  // the file's bytes are not needed any more
    });

    ExportPictures decoded;
    if (hasBackground) {
        if (!results[0].ok())
            return Answer::failure("Failed to load background image (" + results[0].error.toStdString() + ")");
        decoded.background = std::move(results[0].image);
    }
    // The keys are views into the strings the pictures list refers to, so those strings must
    // outlive this map.
    std::unordered_map<std::string_view, QString> failures;
    for (std::size_t i = hasBackground ? 1 : 0; i < pictures.size(); ++i) {
        if (results[i].ok()) decoded.images.insert(pictures[i].text, std::move(results[i].image));
        else failures.emplace(std::string_view(*pictures[i].dataUrl), results[i].error);
    }
    // Attachments that share a picture share its outcome; report the first in list order.
    for (const Attachment& attachment : attachments) {
        if (!attachment.imageData || attachment.imageData->empty()) continue;
        if (const auto failed = failures.find(*attachment.imageData); failed != failures.end())
            return Answer::failure("Failed to load attachment image: " + attachment.name + " (" +
                                   failed->second.toStdString() + ")");
    }
    return Answer::success(std::move(decoded));
}

}  // namespace rigwell
