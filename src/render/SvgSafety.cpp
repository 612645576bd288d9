/*
 * Filters an SVG in one pass over its XML tokens, then counts what is left. The pass notes the
 * character ranges of refused elements and stores the others in one vector, where parents,
 * children and ids refer to each other by index. ShapeCount then walks that vector, and the noted
 * ranges are cut from the text. An early return leaves the bytes empty and reports either an error
 * or an infinite shape count, so a caller has to look at those two before using the bytes.
 */
#include "render/SvgSafety.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QXmlStreamReader>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace rigwell {

namespace {

// Deeper than any drawing needs; bounds the walks below.
constexpr int kMaxDepth = 1024;

// One kept element, known to the others by its position in the vector. A parent of -1 marks a
// root, from which the counting starts.
struct Element {
    int parent = -1;
    bool definitions = false;  // a <defs>: drawn only where something uses it
    QString useTarget;  // the id a <use> repeats
    std::vector<int> children;
};

// name() leaves out the namespace prefix, so both "href" and "xlink:href" match.
QString hrefOf(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == u"href") return attribute.value().trimmed().toString();
    }
    return {};
}

// A reference inside the document ("#id") or data carried in it ("data:").
bool staysInside(const QString& href) {
    return href.isEmpty() || href.startsWith(u'#') || href.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// The decoded size of a picture carried as a data: URL, or none when it is
// an SVG or no picture the reader knows.
std::optional<qint64> embeddedPictureBytes(const QString& href) {
    const qsizetype comma = href.indexOf(u',');
    if (comma < 0) return std::nullopt;
    const QString header = href.left(comma).toLower();
    const QByteArray payload = href.mid(comma + 1).toLatin1();
    // A data: URL is either base64, announced at the end of its header, or percent-encoded.
    const QByteArray bytes =
        header.endsWith(QLatin1String(";base64")) ? QByteArray::fromBase64(payload) : QByteArray::fromPercentEncoding(payload);
    // The content is tested as well as the declared type, because the label alone does not settle
    // what the payload is: anything that begins with "<" is taken for markup.
    if (header.contains(QLatin1String("svg")) || bytes.trimmed().startsWith('<')) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || format.startsWith("svg")) return std::nullopt;
    const QSize size = reader.size();
    // Four bytes per pixel, taken from the size alone without decoding the pixels: 100 by 50 gives
    // 20000. The width is widened first so that the product cannot overflow an int.
    return size.isValid() ? static_cast<qint64>(size.width()) * size.height() * 4 : 0;
}

// The elements that load what their reference names.
bool loadsItsReference(QStringView name) { return name == u"image" || name == u"feImage" || name == u"use"; }

// Counts the elements drawn from a given one, itself included. Each result is kept, so a target
// repeated many times is walked once; -1 means not counted yet. Both containers are held by
// reference and must outlive the counter unchanged. Totals are doubles because nested repeats
// multiply: ten levels of ten uses each already reach ten billion.
class ShapeCount {
public:
    ShapeCount(const std::vector<Element>& elements, const QHash<QString, int>& ids)
        : elements_(elements), ids_(ids), weight_(elements.size(), -1), busy_(elements.size(), false) {}

    // Example: a root holds a <defs> with a group of three paths, and two uses of that group. The
    // group counts 1 + 3 = 4, each use 1 + 4 = 5, the root 1 + 5 + 5 = 11; the <defs> itself is
    // passed over.
    double of(int index, int depth = 0) {
        // A jump through a <use> adds a level just as a child does, so this walk can go deeper
        // than the document nests. Past 4096 levels it gives up before the stack runs out, and the
        // infinity survives every addition on the way back up.
        if (depth > 4 * kMaxDepth) return std::numeric_limits<double>::infinity();
        const auto i = static_cast<std::size_t>(index);
        if (weight_[i] >= 0) return weight_[i];
        if (busy_[i]) return 0;  // a <use> that repeats itself draws nothing more
        busy_[i] = true;
        double total = 1;
        for (int child : elements_[i].children) {
            if (!elements_[static_cast<std::size_t>(child)].definitions) total += of(child, depth + 1);
        }
        if (!elements_[i].useTarget.isEmpty()) {
            if (const auto target = ids_.constFind(elements_[i].useTarget); target != ids_.constEnd())
                total += of(*target, depth + 1);
        }
        busy_[i] = false;
        weight_[i] = total;
        return total;
    }

private:
    const std::vector<Element>& elements_;
    const QHash<QString, int>& ids_;
    std::vector<double> weight_;
    std::vector<bool> busy_;
};

}  // namespace

SafeSvg makeSvgSafe(const QByteArray& bytes) {
    SafeSvg result;
    const QString text = QString::fromUtf8(bytes);
    // Reads the decoded text rather than the bytes, so that characterOffset() counts positions in
    // `text` and can be used to cut it.
    QXmlStreamReader reader(text);
    std::vector<Element> elements;
    QHash<QString, int> ids;
    std::vector<std::pair<qint64, qint64>> cuts;  // character ranges to take out
    std::vector<int> open;                        // the elements being read, outermost first
    int skipping = 0;                             // depth inside an element being taken out
    qint64 cutStart = 0;

    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (skipping > 0) {
                // Inside a refused element only the depth is tracked, which is how its own end tag
                // is told from those of its descendants.
                ++skipping;
                continue;
            }
            if (open.size() >= static_cast<std::size_t>(kMaxDepth)) {
                result.error = QStringLiteral("the SVG nests elements more than %1 deep").arg(kMaxDepth);
                return result;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString href = hrefOf(attributes);
            bool refuse = loadsItsReference(reader.name()) && !staysInside(href);
            if (!refuse && reader.name() != u"use" && loadsItsReference(reader.name()) &&
                href.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
                const auto carried = embeddedPictureBytes(href);
                if (carried) result.embeddedBytes += *carried;
                refuse = !carried;
            }
            if (refuse) {
                // For carried data a short description is listed, as the reference itself would be
                // the entire payload.
                result.refused.append(href.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)
                                          ? QStringLiteral("an SVG or unknown picture carried inside")
                                          : href);
                // The start tag began at the last "<" before its end: "<"
                // cannot stand inside an attribute value.
                cutStart = text.lastIndexOf(u'<', reader.characterOffset() - 1);
                // Counts the refused element itself. A self-closing tag is reported as a start
                // followed by an end, so it closes its cut in the same way.
                skipping = 1;
                continue;
            }
            // Stops reading a document with too many elements; the infinite count exceeds any
            // limit it is compared with.
            if (elements.size() >= static_cast<std::size_t>(kMaxSvgShapes)) {
                result.shapes = std::numeric_limits<double>::infinity();
                return result;
            }
            Element element;
            element.parent = open.empty() ? -1 : open.back();
            if (reader.name() == u"use" && href.startsWith(u'#')) element.useTarget = href.mid(1);
            element.definitions = reader.name() == u"defs";
            // Taken before the push below, so it is the position the new element is about to get.
            const int index = static_cast<int>(elements.size());
            if (element.parent >= 0) elements[static_cast<std::size_t>(element.parent)].children.push_back(index);
            elements.push_back(std::move(element));
            if (const QStringView id = attributes.value(QLatin1String("id")); !id.isEmpty())
                ids.insert(id.toString(), index);
            open.push_back(index);
        } else if (token == QXmlStreamReader::EndElement) {
            if (skipping > 0) {
                if (--skipping == 0) cuts.emplace_back(cutStart, reader.characterOffset());
                continue;
            }
            if (!open.empty()) open.pop_back();
        }
    }
    // The loop also ends on a syntax error, when elements may still be open and a cut unfinished,
    // so neither counting nor cutting may follow.
    if (reader.hasError()) {
        result.error = QStringLiteral("the SVG is not well-formed XML (line %1: %2)")
                           .arg(reader.lineNumber())
                           .arg(reader.errorString());
        return result;
    }

    ShapeCount count(elements, ids);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].parent < 0) result.shapes += count.of(static_cast<int>(i));
    }
    // Nothing was refused, so the original bytes go back without a round trip through decoded
    // text.
    if (cuts.empty()) {
        result.bytes = bytes;
        return result;
    }
    QString kept;
    kept.reserve(text.size());
    qint64 from = 0;
    // The ranges are in document order and cannot overlap, since a new one starts only after the
    // last has closed. A cut from 40 to 60 in 100 characters keeps 0 to 40 here and 60 to 100
    // after the loop.
    for (const auto& [start, end] : cuts) {
        kept.append(QStringView(text).mid(from, start - from));
        from = end;
    }
    kept.append(QStringView(text).mid(from));
    result.bytes = kept.toUtf8();
    return result;
}

}  // namespace rigwell
