#include "media/SpineGamePackage.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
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
    QImage image;  // let go once it is on its page
    QRect whole;   // the image's rectangle
    QRect opaque;
    std::string error;
};

// The texture pages' PNG settings, measured on the pages of painted parts
// (bench/spine/page-png-settings.cpp): rows predicted from the row above and
// deflated at level 1 encode a 2048 x 2048 page in about 60 % of the time
// of the left-neighbour filter at level 4 for about a seventh more bytes;
// the other filters are no smaller at level 1 and slower, and Paeth and the
// row by row choice are the slowest at every level.
constexpr PngSettings kPageSettings{PngRowFilter::Up, 1};

// The smallest rectangle holding every pixel with some opacity; one
// transparent pixel for an image with none. Rows are read from the top and
// the bottom to the first with any opacity; the rows between only from
// each side to the columns found so far.
QRect opaqueBounds(const QImage& image) {
    const int width = image.width(), height = image.height();
    const auto opaqueAt = [&](int x, int y) { return image.constScanLine(y)[4 * x + 3] != 0; };
    const auto rowHasAny = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (opaqueAt(x, y)) return true;
        return false;
    };
    int top = 0;
    while (top < height && !rowHasAny(top)) ++top;
    if (top == height) return QRect(0, 0, 1, 1);
    int bottom = height - 1;
    while (!rowHasAny(bottom)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < left; ++x)
            if (opaqueAt(x, y)) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (opaqueAt(x, y)) {
                right = x;
                break;
            }
    }
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

Picture readPicture(const std::string& dataUrl, double scale, bool strip) {
    Picture out;
    try {
        const ImageSource source = readImageSource(dataUrl);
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
        out.whole = out.image.rect();
        out.opaque = strip ? opaqueBounds(out.image) : out.whole;
    } catch (const std::bad_alloc&) {
        out.error = "not enough memory to read the picture";
    }
    return out;
}

// Copies the picture's opaque part onto the page at `at`, turned a quarter
// counter-clockwise when asked: the picture's top row then runs up the
// rectangle's left column.
// The page is given by its pixels, so pictures can be placed on it from
// several threads at once.
struct PagePixels {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    uchar* scanLine(int y) const { return bits + y * bytesPerLine; }
};

void place(const PagePixels& page, const Picture& picture, const AtlasPlacement& at) {
    const QRect& r = picture.opaque;
    if (!at.rotated) {
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(page.scanLine(at.y + y) + 4 * at.x, picture.image.constScanLine(r.y() + y) + 4 * r.x(),
                        static_cast<std::size_t>(4 * r.width()));
        return;
    }
    // In tiles, so the rows read and the columns written stay in the cache.
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < r.height(); y0 += kTile) {
        const int y1 = std::min(y0 + kTile, r.height());
        for (int x0 = 0; x0 < r.width(); x0 += kTile) {
            const int x1 = std::min(x0 + kTile, r.width());
            for (int x = x0; x < x1; ++x) {
                auto* out = reinterpret_cast<quint32*>(page.scanLine(at.y + r.width() - 1 - x)) + at.x;
                for (int y = y0; y < y1; ++y)
                    out[y] = reinterpret_cast<const quint32*>(picture.image.constScanLine(r.y() + y))[r.x() + x];
            }
        }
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

    // The skeleton is built and its files written on a thread of their own
    // while the pictures are read and the pages drawn; what fails is told in
    // the order the steps come in: the skeleton, its scaling, the pictures,
    // the pages, the binary form.
    SpinePackageParts parts;
    std::string json, binary;
    std::string partsError, scaleError, binaryError;
    std::exception_ptr thrown;  // what the thread threw, thrown again here
    std::jthread skeletonFiles([&] {
        try {
            auto built = buildSpinePackageParts(document);
            if (!built) {
                partsError = built.error();
                return;
            }
            parts = std::move(built).value();
            if (auto scaled = scaleSpineSkeleton(parts.skeleton, settings.scale); !scaled) {
                scaleError = scaled.error();
                return;
            }
            // With a binary skeleton, both forms get the one root it needs, so they stay alike.
            if (settings.format != SpineSkeletonFormat::Json) giveSkeletonOneRoot(parts.skeleton);
            if (settings.format != SpineSkeletonFormat::Binary) json = toJsonText(parts.skeleton);
            if (settings.format != SpineSkeletonFormat::Json) {
                auto encoded = encodeSpineBinary(parts.skeleton);
                if (!encoded) binaryError = encoded.error();
                else binary = std::move(encoded).value();
            }
            // The tree is let go here, beside the pages' work, not after it.
            parts.skeleton = JsonValue();
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    // The skeleton's failures, once it is done.
    const auto skeletonFilesDone = [&]() -> std::optional<std::string> {
        skeletonFiles.join();
        if (thrown) std::rethrow_exception(thrown);
        if (!partsError.empty()) return partsError;
        if (!scaleError.empty()) return scaleError;
        return std::nullopt;
    };

    // The same atlas the skeleton's parts hold, without waiting for them.
    const SpineAtlas imagesAtlas = buildSpinePackageAtlas(document);
    // Pictures by their text: names that share one are stored once.
    const std::vector<SpineImage>& images = imagesAtlas.images;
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
        pictures[i] = readPicture(*firstUse[i]->dataUrl, settings.scale, settings.stripWhitespace);
    });
    const auto firstPictureError = [&]() -> std::optional<std::string> {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            if (!pictures[i].error.empty())
                return "image \"" + firstUse[i]->name + "\" cannot be read: " + pictures[i].error;
        return std::nullopt;
    };
    if (auto problem = firstPictureError()) {
        if (auto skeletonProblem = skeletonFilesDone()) return R::failure(*skeletonProblem);
        return R::failure(*problem);
    }

    std::vector<AtlasRectSize> rects;
    rects.reserve(pictures.size());
    for (const Picture& p : pictures) rects.push_back({p.opaque.width(), p.opaque.height()});
    const AtlasLayout layout =
        packAtlas(rects, {settings.maxPageSize, settings.padding, settings.powerOfTwo, settings.rotate});

    // The pages are cleared, the pictures copied onto them (each on a
    // thread of its own: they cover parts of the pages apart), then each page
    // is encoded on a thread of its own, the largest first: the export waits
    // for the slowest.
    std::vector<QByteArray> pngs(layout.pages.size());
    std::vector<std::string> pageErrors(layout.pages.size());
    std::vector<std::size_t> largestFirst(layout.pages.size());
    for (std::size_t p = 0; p < largestFirst.size(); ++p) largestFirst[p] = p;
    const auto area = [&](std::size_t p) {
        return static_cast<long long>(layout.pages[p].width) * layout.pages[p].height;
    };
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [&](std::size_t a, std::size_t b) { return area(a) > area(b); });
    std::vector<QImage> pageImages(layout.pages.size());
    std::vector<PagePixels> pagePixels(layout.pages.size());
    inParallel(largestFirst.size(), [&](std::size_t order) {
        const std::size_t p = largestFirst[order];
        try {
            const int width = layout.pages[p].width, height = layout.pages[p].height;
            // Zeroed memory is transparent already, and memory fresh from
            // the system is zeroed as it is first touched.
            const auto bytesPerLine = static_cast<qsizetype>(4) * width;
            void* zeroed = std::calloc(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height), 1);
            if (!zeroed) {
                pageErrors[p] = "not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                                " page";
                return;
            }
            QImage page(static_cast<uchar*>(zeroed), width, height, bytesPerLine, QImage::Format_RGBA8888,
                        [](void* bits) { std::free(bits); }, zeroed);
            pagePixels[p] = {page.bits(), page.bytesPerLine()};
            pageImages[p] = std::move(page);
        } catch (const std::bad_alloc&) {
            pageErrors[p] = "not enough memory to write the page";
        }
    });
    inParallel(pictures.size(), [&](std::size_t i) {
        const PagePixels& page = pagePixels[static_cast<std::size_t>(layout.placements[i].page)];
        if (page.bits) place(page, pictures[i], layout.placements[i]);
        pictures[i].image = QImage();
    });
    inParallel(largestFirst.size(), [&](std::size_t order) {
        const std::size_t p = largestFirst[order];
        if (!pageErrors[p].empty()) return;
        QImage page = std::move(pageImages[p]);
        try {
            if (settings.premultipliedAlpha) {
                // The premultiplied values, stored as they are: the PNG holds them.
                page.convertTo(QImage::Format_RGBA8888_Premultiplied);
                page.reinterpretAsFormat(QImage::Format_RGBA8888);
            }
            PngEncoder encoder(kPageSettings);
            if (auto encoded = encoder.encode(page, pngs[p]); !encoded) pageErrors[p] = encoded.error();
        } catch (const std::bad_alloc&) {
            pageErrors[p] = "not enough memory to write the page";
        }
    });
    if (auto skeletonProblem = skeletonFilesDone()) return R::failure(*skeletonProblem);
    for (std::size_t p = 0; p < pageErrors.size(); ++p)
        if (!pageErrors[p].empty()) return R::failure("page " + pageName(p) + ": " + pageErrors[p]);
    if (!binaryError.empty()) return R::failure(binaryError);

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
            if (r != picture.whole) {
                // Measured from the whole image's bottom-left corner, y up.
                atlas += "offsets: " + std::to_string(r.x()) + ", " +
                         std::to_string(picture.whole.height() - r.y() - r.height()) + ", " +
                         std::to_string(picture.whole.width()) + ", " + std::to_string(picture.whole.height()) + "\n";
            }
            if (at.rotated) atlas += "rotate: 90\n";
        }
    }
    // No pages: the text the plain export writes.
    if (atlas.empty()) atlas = "\n";

    std::vector<ZipEntry> entries;
    if (settings.format != SpineSkeletonFormat::Binary) entries.push_back({"skeleton.json", json});
    if (settings.format != SpineSkeletonFormat::Json) entries.push_back({"skeleton.skel", binary});
    entries.push_back({"atlas.atlas", atlas});
    for (std::size_t p = 0; p < pngs.size(); ++p)
        entries.push_back({pageName(p), std::string_view(pngs[p].constData(), static_cast<std::size_t>(pngs[p].size()))});
    for (const auto& [name, bytes] : parts.sounds)
        entries.push_back({name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))});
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
