#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>

namespace rigwell {

// RFC 2397 with standard Base64: "data:" + MIME type + ";base64," + the bytes.
std::string bytesToDataUrl(const QByteArray& bytes, std::string_view mimeType);

struct DecodedDataUrl {
    std::string mimeType;
    QByteArray bytes;
};

// The bytes and MIME type of a base64 data URL; none when the text is not
// one or its Base64 is malformed.
std::optional<DecodedDataUrl> decodeDataUrl(std::string_view dataUrl);

// Whether the text starts with the "data:" scheme (case ignored).
bool isDataUrl(std::string_view text);

}  // namespace rigwell
