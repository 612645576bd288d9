#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rigwell {

// An SVG made safe to draw: a picture that came with a project must not
// reach outside it, so every element that would load a file or a network
// address is taken out, and so is an SVG carried inside it (drawn by another
// reader, which would follow its references). The shapes it draws are
// counted (what a <use> repeats counted each time) to bound the time drawing
// it takes, and the pictures carried inside measured for the memory they take.
struct SafeSvg {
    QByteArray bytes;             // the document without the external references
    QStringList refused;          // the references taken out, as written
    double shapes = 0;            // elements drawn, repeats included
    qint64 embeddedBytes = 0;     // what the pictures carried inside take decoded
    QString error;                // set when the text is not well-formed XML
};

SafeSvg makeSvgSafe(const QByteArray& bytes);

// The most work one SVG may ask: shapes times pixels. Drawing takes about a
// second for each few billion when every shape covers the whole picture.
inline constexpr double kMaxSvgShapePixels = 20e9;
inline constexpr double kMaxSvgShapes = 200'000;

}  // namespace rigwell
