#include "media/SpineGamePackage.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "base/Processors.h"
#include "io/ProjectFile.h"
#include "io/SpineBinary.h"
#include "io/SpineExport.h"
#include "io/SpineSkeletonScale.h"
#include "io/ZipArchive.h"
#include "media/PngEncoder.h"
#include "model/Stores.h"
#include "render/ImageDecoder.h"

namespace rigwell {

namespace {

// Runs task(0 .. count - 1) on the usable processors.
template <class Task>
void inParallel(std::size_t count, const Task& task) {
    const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(usableProcessors()));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) task(i);
    };
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
}

// One picture of the package: its pixels (straight alpha, RGBA8888), at
// the package's scale, and the part of them with any opacity.
struct Picture {
    QImage image;
    QRect opaque;
    std::string error;
};

// The smallest rectangle holding every pixel with some opacity; one
// transparent pixel for an image with none.
QRect opaqueBounds(const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (row[4 * x + 3] == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return QRect(0, 0, 1, 1);
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

Picture readPicture(const SharedText& dataUrl, double scale, bool strip) {
    Picture out;
    try {
        const ImageSource source = readImageSource(*dataUrl);
        if (!source.ok()) {
            out.error = source.error.toStdString();
            return out;
        }
        // Straight alpha as the file holds it: the drawing decoder's
        // premultiplied pixels would lose the colour of faint ones.
        QImage image;
        if (source.svg || !image.loadFromData(source.bytes)) {
            ImageLoadResult decoded = decodeImageSource(source);
            if (!decoded.ok()) {
                out.error = decoded.error.toStdString();
                return out;
            }
            image = std::move(decoded.image);
        }
        if (scale != 1) {
            const int width = std::max(1, static_cast<int>(std::lround(image.width() * scale)));
            const int height = std::max(1, static_cast<int>(std::lround(image.height() * scale)));
            // Smooth scaling averages premultiplied pixels, so transparent ones lend no colour.
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        out.image = image.convertToFormat(QImage::Format_RGBA8888);
        if (out.image.isNull()) {
            out.error = "not enough memory to convert the picture";
            return out;
        }
        out.opaque = strip ? opaqueBounds(out.image) : out.image.rect();
    } catch (const std::bad_alloc&) {
        out.error = "not enough memory to read the picture";
    }
    return out;
}

// Copies the picture's opaque part onto the page at `at`, turned a quarter
// counter-clockwise when asked: the picture's top row then runs up the
// rectangle's left column.
void place(QImage& page, const Picture& picture, const AtlasPlacement& at) {
    const QRect& r = picture.opaque;
    if (!at.rotated) {
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(page.scanLine(at.y + y) + 4 * at.x, picture.image.constScanLine(r.y() + y) + 4 * r.x(),
                        static_cast<std::size_t>(4 * r.width()));
        return;
    }
    for (int y = 0; y < r.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.image.constScanLine(r.y() + y)) + r.x();
        for (int x = 0; x < r.width(); ++x)
            reinterpret_cast<quint32*>(page.scanLine(at.y + r.width() - 1 - x))[at.x + y] = row[x];
    }
}

std::string pageName(std::size_t index) {
    return index == 0 ? std::string("atlas.png") : "atlas_" + std::to_string(index + 1) + ".png";
}

void appendPair(std::string& out, const char* field, int a, int b) {
    out += field;
    out += ": " + std::to_string(a) + ", " + std::to_string(b) + "\n";
}

}  // namespace

Result<SpineGamePackage> buildGameSpinePackage(const ProjectDocument& document, const SpineExportSettings& settings,
                                               std::chrono::system_clock::time_point modified) {
    using R = Result<SpineGamePackage>;
    if (auto problem = checkSpineExportSettings(settings)) return R::failure(*problem);
    auto built = buildSpinePackageParts(document);
    if (!built) return R::failure(built.error());
    SpinePackageParts& parts = built.value();
    if (auto scaled = scaleSpineSkeleton(parts.skeleton, settings.scale); !scaled) return R::failure(scaled.error());
    // With a binary skeleton, both forms get the one root it needs, so they stay alike.
    if (settings.format != SpineSkeletonFormat::Json) giveSkeletonOneRoot(parts.skeleton);

    // Pictures by their text: names that share one are stored once.
    const std::vector<SpineImage>& images = parts.atlas.images;
    std::vector<std::size_t> pictureOf(images.size());
    std::vector<const SpineImage*> firstUse;
    {
        std::unordered_map<std::string_view, std::size_t> byText;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto [it, added] = byText.try_emplace(std::string_view(*images[i].dataUrl), firstUse.size());
            if (added) firstUse.push_back(&images[i]);
            pictureOf[i] = it->second;
        }
    }
    std::vector<Picture> pictures(firstUse.size());
    inParallel(pictures.size(), [&](std::size_t i) {
        pictures[i] = readPicture(firstUse[i]->dataUrl, settings.scale, settings.stripWhitespace);
    });
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i].error.empty())
            return R::failure("image \"" + firstUse[i]->name + "\" cannot be read: " + pictures[i].error);
    }

    std::vector<AtlasRectSize> rects;
    rects.reserve(pictures.size());
    for (const Picture& p : pictures) rects.push_back({p.opaque.width(), p.opaque.height()});
    const AtlasLayout layout =
        packAtlas(rects, {settings.maxPageSize, settings.padding, settings.powerOfTwo, settings.rotate});

    // Each page drawn and encoded on its own thread.
    std::vector<QByteArray> pngs(layout.pages.size());
    std::vector<std::string> pageErrors(layout.pages.size());
    std::vector<std::vector<std::size_t>> onPage(layout.pages.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        onPage[static_cast<std::size_t>(layout.placements[i].page)].push_back(i);
    inParallel(layout.pages.size(), [&](std::size_t p) {
        try {
            QImage page(layout.pages[p].width, layout.pages[p].height, QImage::Format_RGBA8888);
            if (page.isNull()) {
                pageErrors[p] = "not enough memory for a " + std::to_string(layout.pages[p].width) + " x " +
                                std::to_string(layout.pages[p].height) + " page";
                return;
            }
            page.fill(Qt::transparent);
            for (std::size_t i : onPage[p]) place(page, pictures[i], layout.placements[i]);
            if (settings.premultipliedAlpha) {
                // The premultiplied values, stored as they are: the PNG holds them.
                const QImage premultiplied = page.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
                page = QImage(premultiplied.constBits(), premultiplied.width(), premultiplied.height(),
                              premultiplied.bytesPerLine(), QImage::Format_RGBA8888)
                           .copy();
            }
            PngEncoder encoder;
            if (auto encoded = encoder.encode(page, pngs[p]); !encoded) pageErrors[p] = encoded.error();
        } catch (const std::bad_alloc&) {
            pageErrors[p] = "not enough memory to write the page";
        }
    });
    for (std::size_t p = 0; p < pageErrors.size(); ++p)
        if (!pageErrors[p].empty()) return R::failure("page " + pageName(p) + ": " + pageErrors[p]);

    // The atlas: the pages in order, each with the regions placed on it.
    std::string atlas;
    std::vector<std::vector<std::size_t>> regionsOnPage(layout.pages.size());
    for (std::size_t i = 0; i < images.size(); ++i)
        regionsOnPage[static_cast<std::size_t>(layout.placements[pictureOf[i]].page)].push_back(i);
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        if (p > 0) atlas += "\n";
        atlas += pageName(p) + "\n";
        appendPair(atlas, "size", layout.pages[p].width, layout.pages[p].height);
        atlas += "filter: Linear, Linear\n";
        if (settings.premultipliedAlpha) atlas += "pma: true\n";
        for (std::size_t i : regionsOnPage[p]) {
            const Picture& picture = pictures[pictureOf[i]];
            const AtlasPlacement& at = layout.placements[pictureOf[i]];
            const QRect& r = picture.opaque;
            atlas += images[i].name + "\n";
            atlas += "bounds: " + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(r.width()) +
                     ", " + std::to_string(r.height()) + "\n";
            if (r != picture.image.rect()) {
                // Measured from the whole image's bottom-left corner, y up.
                atlas += "offsets: " + std::to_string(r.x()) + ", " +
                         std::to_string(picture.image.height() - r.y() - r.height()) + ", " +
                         std::to_string(picture.image.width()) + ", " + std::to_string(picture.image.height()) + "\n";
            }
            if (at.rotated) atlas += "rotate: 90\n";
        }
    }
    // No pages: the text the plain export writes.
    if (atlas.empty()) atlas = "\n";

    std::string json, binary;
    if (settings.format != SpineSkeletonFormat::Binary) json = toJsonText(parts.skeleton);
    if (settings.format != SpineSkeletonFormat::Json) {
        auto encoded = encodeSpineBinary(parts.skeleton);
        if (!encoded) return R::failure(encoded.error());
        binary = std::move(encoded).value();
    }

    std::vector<ZipEntry> entries;
    if (settings.format != SpineSkeletonFormat::Binary) entries.push_back({"skeleton.json", json});
    if (settings.format != SpineSkeletonFormat::Json) entries.push_back({"skeleton.skel", binary});
    entries.push_back({"atlas.atlas", atlas});
    for (std::size_t p = 0; p < pngs.size(); ++p)
        entries.push_back({pageName(p), std::string_view(pngs[p].constData(), static_cast<std::size_t>(pngs[p].size()))});
    auto zip = writeStoredZip(entries, modified);
    if (!zip) return R::failure(zip.error());

    SpineGamePackage out;
    out.bytes = std::move(zip).value();
    out.report.pages = layout.pages;
    out.report.fillRatio = layout.fillRatio(rects);
    out.report.images = pictures.size();
    out.report.packageBytes = static_cast<std::size_t>(out.bytes.size());
    return R::success(std::move(out));
}

Result<SpineGamePackage> buildGameSpinePackage(const Stores& stores) {
    return buildGameSpinePackage(buildProjectDocument(stores),
                                 stores.editor.state().spineExport.value_or(SpineExportSettings{}));
}

std::string spinePackageReportText(const SpinePackageReport& report) {
    std::string text = std::to_string(report.pages.size()) + (report.pages.size() == 1 ? " page" : " pages");
    if (!report.pages.empty()) {
        text += " (";
        for (std::size_t i = 0; i < report.pages.size(); ++i) {
            if (i > 0) text += ", ";
            text += std::to_string(report.pages[i].width) + " x " + std::to_string(report.pages[i].height);
        }
        text += "), " + std::to_string(static_cast<int>(std::lround(report.fillRatio * 100))) + "% filled";
    }
    char size[32];
    const double bytes = static_cast<double>(report.packageBytes);
    if (bytes >= 1 << 20) std::snprintf(size, sizeof size, "%.1f MB", bytes / (1 << 20));
    else if (bytes >= 1 << 10) std::snprintf(size, sizeof size, "%.1f KB", bytes / (1 << 10));
    else std::snprintf(size, sizeof size, "%zu bytes", report.packageBytes);
    return text + ", " + size;
}

}  // namespace rigwell
