/*
 * Converts between raw bytes and base64 data URLs. Decoding works on views of the input, split at
 * the first comma into header and payload, and copies only the final type and bytes; any mismatch
 * gives nullopt.
 */
#include "io/DataUrl.h"

#include <algorithm>
#include <cctype>

namespace rigwell {

namespace {
constexpr std::string_view kScheme = "data:";
constexpr std::string_view kBase64Marker = ";base64";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char can hold for
               // non-ASCII bytes, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

std::string bytesToDataUrl(const QByteArray& bytes, std::string_view mimeType) {
    const QByteArray encoded = bytes.toBase64(QByteArray::Base64Encoding);
    std::string url;
    // The 8 is the length of ";base64,", so the appends below need no reallocation.
    url.reserve(kScheme.size() + mimeType.size() + 8 + static_cast<std::size_t>(encoded.size()));
    url += kScheme;
    url += mimeType;
    url += ";base64,";
    url.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return url;
}

bool isDataUrl(std::string_view text) { return startsWithIgnoringCase(text, kScheme); }

std::optional<DecodedDataUrl> decodeDataUrl(std::string_view dataUrl) {
    if (!isDataUrl(dataUrl)) return std::nullopt;
    const auto comma = dataUrl.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // For "data:text/plain;charset=utf-8;base64,QQ==" this is "text/plain;charset=utf-8;base64";
    // the marker has to be its last part.
    const std::string_view header = dataUrl.substr(kScheme.size(), comma - kScheme.size());
    if (header.size() < kBase64Marker.size() ||
        !startsWithIgnoringCase(header.substr(header.size() - kBase64Marker.size()), kBase64Marker))
        return std::nullopt;
    const std::string_view payload = dataUrl.substr(comma + 1);
    // fromRawData wraps the payload without copying, which is fine as decoding finishes within
    // this statement.
    auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(payload.data(), static_cast<qsizetype>(payload.size())),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    std::string_view mime = header.substr(0, header.size() - kBase64Marker.size());
    mime = mime.substr(0, mime.find(';'));  // parameters such as ";charset=" are not part of the type
    return DecodedDataUrl{std::string(mime), std::move(decoded.decoded)};
}

}  // namespace rigwell
