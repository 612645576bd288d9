/*
 * Turns a Spine skeleton file, JSON or binary, into a project document that carries its own
 * pictures and sounds as data URLs. The skeleton is first brought to one JSON text and read; the
 * reader lists which attachments need a picture and which events need a sound, and the import then
 * walks those lists and writes into the document by index. Pictures are cut from an atlas's pages
 * when an atlas is found, and otherwise loaded one by one from an images folder. The first picture
 * that cannot be had ends the import with an error, while a missing sound is only noted. A second
 * function puts the outcome into words.
 */
#include "media/SpineImportPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <map>

#include "host/PathFiles.h"
#include "io/DataUrl.h"
#include "io/PathRules.h"
#include "io/SpineAtlasText.h"
#include "io/SpineBinaryReader.h"
#include "media/PngEncoder.h"
#include "render/ImageDecoder.h"

namespace rigwell {

namespace {

std::string q(const std::string& s) { return "\"" + s + "\""; }

// The atlas the import reads: the one named, else the skeleton's namesake,
// else the folder's only one; empty when there is none.
Result<std::string> findAtlas(const QFileInfo& skeleton, const SpineImportFiles& files) {
    // A named atlas is returned without a look at the disk; the caller's read of it comes later.
    if (files.atlas) return Result<std::string>::success(*files.atlas);
    const QDir dir = skeleton.absoluteDir();
    // Only the last suffix is dropped: "hero.v2.skel" looks for "hero.v2.atlas", not "hero.atlas".
    const QString namesake = dir.filePath(skeleton.completeBaseName() + ".atlas");
    if (QFileInfo::exists(namesake)) return Result<std::string>::success(namesake.toStdString());
    const QStringList atlases = dir.entryList({"*.atlas"}, QDir::Files, QDir::Name);
    if (atlases.size() == 1) return Result<std::string>::success(dir.filePath(atlases.front()).toStdString());
    if (atlases.size() > 1)
        return Result<std::string>::failure(dir.path().toStdString() + " holds " + std::to_string(atlases.size()) +
                                            " atlases and none is named after the skeleton: choose one with --atlas");
    // An empty path is a success, not an error: it sends the caller to the images folder.
    return Result<std::string>::success(std::string());
}

// The skeleton as a JSON text: a binary skeleton (a .skel, or any file but a
// .json whose content is not a JSON text) is read into the same JSON form.
// A .skel that the binary reader refuses but that starts as a JSON text does
// is read as the JSON it is.
Result<std::string> skeletonJsonText(const std::string& path, const QFileInfo& file) {
    // A .json file skips the binary check altogether and goes straight to the text read at the
    // end.
    if (file.suffix().compare("json", Qt::CaseInsensitive) != 0) {
        auto bytes = readFileAt(path);
        if (!bytes) return Result<std::string>::failure(bytes.error());
        const std::string_view content(bytes.value().constData(), static_cast<std::size_t>(bytes.value().size()));
        const bool binary = looksLikeSpineBinary(content);
        if (file.suffix().compare("skel", Qt::CaseInsensitive) == 0 || binary) {
            auto tree = readSpineBinary(content, path);
            if (tree) return Result<std::string>::success(toJsonText(tree.value(), JsonStyle::Compact));
            // The binary reader's error counts only when the content looks binary. Otherwise a
            // refused .skel falls through and is read again as text, so that the JSON reader
            // judges it.
            if (binary) return Result<std::string>::failure(tree.error());
        }
    }
    return readTextFileAt(path);
}

// The decoder takes a data URL, so the file's bytes are wrapped in one, with the MIME type told
// from the path. Converting to ARGB32 gives the pages and single pictures one straight-alpha
// format whatever the file held, the same format wholeRegion draws into.
Result<QImage> decodeFile(const std::string& path) {
    auto bytes = readFileAt(path);
    if (!bytes) return Result<QImage>::failure(bytes.error());
    const ImageLoadResult decoded = decodeImageDataUrl(bytesToDataUrl(bytes.value(), mimeTypeForPath(path)));
    if (!decoded.ok()) return Result<QImage>::failure(path + ": " + decoded.error.toStdString());
    return Result<QImage>::success(decoded.image.convertToFormat(QImage::Format_ARGB32));
}

// The whole picture of a region: its pixels cut from the page, turned back
// upright, placed at its offsets in a transparent image of its whole size.
QImage wholeRegion(const QImage& page, const SpineAtlasRegion& r) {
    // The region's width and height are those of the upright picture, so a turned one covers them
    // swapped on the page: a 100 x 40 region is cut as 40 wide and 100 high, and the clockwise
    // turn below makes it 100 x 40 again.
    const bool turned = r.degrees == 90;
    QImage cut = page.copy(r.x, r.y, turned ? r.height : r.width, turned ? r.width : r.height);
    // A turned region lies a quarter turn counter-clockwise on its page.
    if (turned) cut = cut.transformed(QTransform().rotate(90));
    // A region that was not trimmed is already the whole picture and needs no canvas.
    if (r.offsetX == 0 && r.offsetY == 0 && r.width == r.originalWidth && r.height == r.originalHeight) return cut;
    // The offsets are turned from y up to y down: in an original 100 high, a region 60 high with
    // offsetY 10 is drawn from row 100 - 10 - 60 = 30, which leaves 10 transparent rows below it.
    QImage whole(r.originalWidth, r.originalHeight, QImage::Format_ARGB32);
    whole.fill(Qt::transparent);
    QPainter painter(&whole);
    // Source mode writes the cut's pixels, alpha included, in place of the canvas's instead of
    // blending the two.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The offset's y counts from the whole image's bottom edge.
    painter.drawImage(r.offsetX, r.originalHeight - r.offsetY - r.height, cut);
    painter.end();
    return whole;
}

// Gives the attachment of `use` its picture: a sequence's picture goes to
// its place among the sequence's (the first also shows as the attachment's).
void placePicture(std::vector<Attachment>& attachments, const SpineRegionUse& use, const SharedText& url) {
    Attachment& attachment = attachments[use.attachment];
    // A negative index marks a use that belongs to the attachment itself and not to a sequence.
    if (use.sequenceImage < 0 || !attachment.sequence) {
        attachment.imageData = url;
        attachment.imagePath = use.path + ".png";
        return;
    }
    SequenceImage& image = attachment.sequence->images[static_cast<std::size_t>(use.sequenceImage)];
    image.imageData = url;
    image.imagePath = use.path + ".png";
    // Only the picture data is shared with the attachment; its imagePath is left as it was.
    if (use.sequenceImage == 0) attachment.imageData = url;
}

}  // namespace

Result<SpineProjectImport> importSpineSkeleton(const std::string& skeletonPath, const SpineImportFiles& files) {
    using R = Result<SpineProjectImport>;
    const QFileInfo skeletonFile(QString::fromStdString(skeletonPath));
    auto text = skeletonJsonText(skeletonPath, skeletonFile);
    if (!text) return R::failure(text.error());
    auto skeleton = readSpineSkeletonJson(text.value(), {files.fps});
    if (!skeleton) return R::failure(skeletonPath + ": " + skeleton.error());
    // This refers into `skeleton`, whose parts are moved out piece by piece: the notes now, the
    // document at the very end, once pictures and sounds have been written into it.
    SpineSkeletonImport& read = skeleton.value();

    SpineProjectImport out;
    out.unsupported = std::move(read.unsupported);
    out.moved = std::move(read.moved);
    out.fps = read.fps;

    auto atlasPath = findAtlas(skeletonFile, files);
    if (!atlasPath) return R::failure(atlasPath.error());
    std::vector<Attachment>& attachments = *read.document.attachments;
    // One encoder and one byte buffer serve all pictures. Each encode replaces the buffer, so its
    // bytes are made into a data URL before the next one.
    PngEncoder encoder;
    QByteArray png;
    // Each picture is encoded once however many attachments show it.
    std::map<std::string, SharedText> pictures;
    // The callers prefix their keys with "region:" or "file:" to say what the rest names. A known
    // key returns the stored text without encoding, so the same key must always stand for the same
    // image.
    const auto store = [&](const std::string& key, const QImage& image) -> Result<SharedText> {
        if (auto it = pictures.find(key); it != pictures.end()) return Result<SharedText>::success(it->second);
        if (auto encoded = encoder.encode(image, png); !encoded) return Result<SharedText>::failure(encoded.error());
        SharedText url = makeSharedText(bytesToDataUrl(png, "image/png"));
        pictures.emplace(key, url);
        return Result<SharedText>::success(url);
    };

    if (!atlasPath.value().empty()) {
        out.atlasPath = atlasPath.value();
        auto atlasText = readTextFileAt(out.atlasPath);
        if (!atlasText) return R::failure(atlasText.error());
        auto atlas = readSpineAtlas(atlasText.value());
        if (!atlas) return R::failure(out.atlasPath + ": " + atlas.error());
        out.pages = atlas.value().pages.size();
        out.regions = atlas.value().regions.size();
        const QDir atlasDir = QFileInfo(QString::fromStdString(out.atlasPath)).absoluteDir();
        // Pages are decoded when a region first needs them and kept until all uses are served. A
        // page no attachment draws from is not opened, so its picture may be missing without
        // failing the import.
        std::map<std::size_t, QImage> pages;
        for (const SpineRegionUse& use : read.regions) {
            const SpineAtlasRegion* region = atlas.value().find(use.path);
            if (!region)
                return R::failure(skeletonPath + ": " + use.where + ": the atlas " + out.atlasPath +
                                  " has no region " + q(use.path));
            if (!pages.count(region->page)) {
                const SpineAtlasPage& page = atlas.value().pages[region->page];
                auto image = decodeFile(atlasDir.filePath(QString::fromStdString(page.name)).toStdString());
                if (!image)
                    return R::failure(out.atlasPath + " line " + std::to_string(page.line) + ": page " + q(page.name) +
                                      ": " + image.error());
                // Regions are cut by the atlas's pixel coordinates, so a page saved at another
                // size would yield the wrong pieces. The check is passed over when the atlas gives
                // no positive width.
                if (page.width > 0 && (image.value().width() != page.width || image.value().height() != page.height))
                    return R::failure(out.atlasPath + " line " + std::to_string(page.line) + ": page " + q(page.name) +
                                      " is " + std::to_string(image.value().width()) + " x " +
                                      std::to_string(image.value().height()) + ", the atlas says " +
                                      std::to_string(page.width) + " x " + std::to_string(page.height));
                pages.emplace(region->page, std::move(image.value()));
            }
            auto url = store("region:" + use.path, wholeRegion(pages.at(region->page), *region));
            if (!url) return R::failure(url.error());
            placePicture(attachments, use, url.value());
        }
    } else {
        // The folder given by the caller wins over the skeleton's own, which is taken relative to
        // the skeleton file unless it is absolute.
        QString folder;
        if (files.images) folder = QString::fromStdString(*files.images);
        else if (!read.imagesFolder.empty())
            folder = skeletonFile.absoluteDir().filePath(QString::fromStdString(read.imagesFolder));
        // A skeleton that shows no pictures gets by without a folder; the loop below then has
        // nothing to do.
        if (folder.isEmpty() && !read.regions.empty())
            return R::failure(skeletonPath + ": no atlas beside the skeleton and no images folder (skeleton.images or "
                                             "--images) to take its pictures from");
        out.imagesFolder = folder.toStdString();
        const QDir dir(folder);
        for (const SpineRegionUse& use : read.regions) {
            std::string found;
            // The order decides between namesakes: with both "arm.png" and "arm.webp" present, the
            // PNG is taken.
            for (const char* ext : {".png", ".jpg", ".jpeg", ".webp"}) {
                const QString candidate = dir.filePath(QString::fromStdString(use.path + ext));
                if (QFileInfo::exists(candidate)) {
                    found = candidate.toStdString();
                    break;
                }
            }
            if (found.empty())
                return R::failure(skeletonPath + ": " + use.where + ": no picture " + q(use.path + ".png") + " in " +
                                  out.imagesFolder);
            auto image = decodeFile(found);
            if (!image) return R::failure(image.error());
            // Whatever the file's type, the picture is stored as PNG, which matches the ".png"
            // that placePicture puts on its path.
            auto url = store("file:" + found, image.value());
            if (!url) return R::failure(url.error());
            placePicture(attachments, use, url.value());
            // Counts uses here, not files: one picture shown by two attachments adds two.
            ++out.regions;
        }
    }
    // The events' sounds, from the skeleton's audio folder; one not there
    // leaves its event silent, and is listed.
    const QDir audioDir(skeletonFile.absoluteDir().filePath(QString::fromStdString(read.audioFolder)));
    // Unlike a missing picture, a missing sound file does not stop the import; one that exists but
    // cannot be read does.
    for (const SpineAudioUse& use : read.audio) {
        const QString file = audioDir.filePath(QString::fromStdString(use.path));
        if (!QFileInfo::exists(file)) {
            out.unsupported.push_back({"event sound not found", use.where + " " + q(file.toStdString())});
            continue;
        }
        auto bytes = readFileAt(file.toStdString());
        if (!bytes) return R::failure(bytes.error());
        EventDefinition& event = (*read.document.events)[use.event];
        event.audioName = use.path;
        event.audioData = makeSharedText(bytesToDataUrl(bytes.value(), mimeTypeForPath(use.path)));
    }
    out.document = std::move(read.document);
    return R::success(std::move(out));
}

// The document's bones, slots, attachments and animations must be set, as their sizes are read
// directly. The IK list may be null or empty, and its count is then left out.
std::string spineImportReportText(const SpineProjectImport& import) {
    const ProjectDocument& d = import.document;
    std::string out = std::to_string(d.bones->size()) + " bones, " + std::to_string(d.slots->size()) + " slots, " +
                      std::to_string(d.attachments->size()) + " attachments, " +
                      (d.ik && !d.ik->empty() ? std::to_string(d.ik->size()) + " IK constraints, " : std::string()) +
                      std::to_string(d.animations->size()) + " animations at " + std::to_string(import.fps) + " fps";
    // An atlas and an images folder exclude each other, as the import fills in only one of the two
    // paths; with neither, the source is not mentioned.
    if (!import.atlasPath.empty())
        out += "; atlas " + import.atlasPath + " (" + std::to_string(import.pages) + " pages, " +
               std::to_string(import.regions) + " regions)";
    else if (!import.imagesFolder.empty())
        out += "; pictures from " + import.imagesFolder;
    out += "\n";
    // Each list of notes appears under its count only when it has entries, so an import without
    // notes is reported in a single line.
    if (!import.unsupported.empty())
        out += "Not imported (" + std::to_string(import.unsupported.size()) + "):\n" +
               spineImportNotesText(import.unsupported);
    if (!import.moved.empty())
        out += "Changed to fit (" + std::to_string(import.moved.size()) + "):\n" + spineImportNotesText(import.moved);
    return out;
}

}  // namespace rigwell
