#include "io/SpineExportImages.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <QString>

#include "io/SpineExportRules.h"

namespace rigwell {

namespace {

// How file systems that ignore letter case and composition compare names.
std::string folded(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .normalized(QString::NormalizationForm_C)
        .toCaseFolded()
        .toStdString();
}

bool isDeviceName(std::string_view segment) {
    std::string stem(segment.substr(0, segment.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

// One path segment as every system can hold it.
std::string portableSegment(std::string_view segment, bool last) {
    std::string out;
    out.reserve(segment.size() + 1);
    for (char c : segment) out += (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') ? '_' : c;
    if (isDeviceName(out)) out.insert(out.find('.') == std::string::npos ? out.size() : out.find('.'), "_");
    // Windows drops a folder's trailing dots and spaces; the last segment has ".png" after it.
    if (!last && (out.back() == '.' || out.back() == ' ')) out += '_';
    return out;
}

std::vector<std::string> portableSegments(const std::string& name) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        segments.emplace_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // An empty segment ("a//b") names no folder: it becomes "_".
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].empty()) segments[i] = "_";
        segments[i] = portableSegment(segments[i], i + 1 == segments.size());
    }
    return segments;
}

class EntryNames {
public:
    EntryNames() {
        files_.insert("skeleton.json");
        files_.insert("atlas.atlas");
    }

    std::string name(const Attachment& attachment) {
        const std::string base = safeEntryName(attachment.name);
        const std::string key = folded(base);
        const std::string_view data(*attachment.imageData);
        if (const auto same = shared_.find(key); same != shared_.end()) {
            if (const auto picture = same->second.find(data); picture != same->second.end()) return picture->second;
        }
        std::vector<std::string> segments = portableSegments(base);
        std::string prefix;  // the folders so far, each with its "/"
        for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
            // A folder cannot stand where a file does.
            segments[i] = free(prefix, segments[i], "", [&](const std::string& folder) { return !files_.contains(folder); });
            prefix += segments[i] + "/";
        }
        const std::string last = free(prefix, segments.back(), ".png", [&](const std::string& file) {
            return !files_.contains(file) && !folders_.contains(file);
        });
        const std::string chosen = prefix + last;
        files_.insert(folded(chosen + ".png"));
        for (std::size_t slash = chosen.find('/'); slash != std::string::npos; slash = chosen.find('/', slash + 1))
            folders_.insert(folded(chosen.substr(0, slash)));
        shared_[key].emplace(data, chosen);
        return chosen;
    }

private:
    // `segment`, or it with the first free suffix, such that the folded path
    // prefix + it + ending is free. Each path's counter goes on from where it
    // stopped, so a thousand repeats cost a thousand steps, not a million.
    template <class IsFree>
    std::string free(const std::string& prefix, const std::string& segment, const char* ending, const IsFree& isFree) {
        const std::string path = folded(prefix + segment + ending);
        if (isFree(path)) return segment;
        int& next = nextSuffix_.try_emplace(path, 2).first->second;
        while (true) {
            const std::string candidate = segment + "_" + std::to_string(next++);
            if (isFree(folded(prefix + candidate + ending))) return candidate;
        }
    }

    std::unordered_set<std::string> files_;    // folded entry names
    std::unordered_set<std::string> folders_;  // folded folder paths
    std::unordered_map<std::string, int> nextSuffix_;
    // By folded safe name: the pictures already given an image (their text,
    // which the attachments hold meanwhile), and its name.
    std::unordered_map<std::string, std::unordered_map<std::string_view, std::string>> shared_;
};

}  // namespace

std::vector<std::string> spineImageNames(const std::vector<Attachment>& attachments) {
    std::vector<std::string> names(attachments.size());
    EntryNames entries;
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        if (attachments[i].imageData && !attachments[i].imageData->empty()) names[i] = entries.name(attachments[i]);
    }
    return names;
}

}  // namespace rigwell
