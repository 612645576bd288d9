#pragma once

// Small files that unpack into far more than they are, or ask far more work
// than they look: the inputs a project received from someone else may hold.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <string>

namespace rigwell::testing {

inline std::uint32_t crc32Of(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void appendPngChunk(QByteArray& png, const char* type, const QByteArray& data) {
    char length[4];
    qToBigEndian(static_cast<std::uint32_t>(data.size()), length);
    png.append(length, 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    char crc[4];
    qToBigEndian(crc32Of(typed), crc);
    png.append(crc, 4);
}

// A valid black PNG of width x height at one bit a pixel: a few kilobytes
// that decode into width x height x 4 bytes. `tag` makes otherwise equal
// pictures differ.
inline QByteArray pngBomb(int width, int height, const std::string& tag = {}) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<std::uint32_t>(width), header.data());
    qToBigEndian(static_cast<std::uint32_t>(height), header.data() + 4);
    header[8] = 1;  // bit depth; colour type 0 (grey), no interlace
    appendPngChunk(png, "IHDR", header);
    if (!tag.empty()) appendPngChunk(png, "tEXt", QByteArray("Comment\0", 8) + QByteArray::fromStdString(tag));
    const qsizetype row = 1 + (width + 7) / 8;  // the filter byte, then the pixels
    const QByteArray rows(row * height, '\0');
    appendPngChunk(png, "IDAT", qCompress(rows, 9).mid(4));  // qCompress puts the length first
    appendPngChunk(png, "IEND", {});
    return png;
}

inline std::string pngBombDataUrl(int width, int height, const std::string& tag = {}) {
    return "data:image/png;base64," + pngBomb(width, height, tag).toBase64().toStdString();
}

inline std::string svgDataUrl(const std::string& svg) {
    return "data:image/svg+xml;base64," + QByteArray::fromStdString(svg).toBase64().toStdString();
}

// `count` circles filling a picture of side x side.
inline std::string manyCircles(int side, int count) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side) + "\" height=\"" +
                      std::to_string(side) + "\">";
    for (int i = 0; i < count; ++i) {
        svg += "<circle cx=\"" + std::to_string(side / 2) + "\" cy=\"" + std::to_string(side / 2) + "\" r=\"" +
               std::to_string(side / 2 - i % 7) + "\" fill=\"#" + (i % 2 ? "ff0000" : "00ff00") + "\"/>";
    }
    return svg + "</svg>";
}

// Ten levels of <use>, each repeating the one below ten times: a hundred
// elements that draw ten billion shapes.
inline std::string nestedUses() {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"100\" height=\"100\"><defs><rect id=\"l0\" width=\"100\" height=\"100\" fill=\"red\"/>";
    for (int level = 1; level <= 10; ++level) {
        svg += "<g id=\"l" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k) svg += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\"/>";
        svg += "</g>";
    }
    return svg + "</defs><use xlink:href=\"#l10\"/></svg>";
}

}  // namespace rigwell::testing
