/*
 * Supplies the hover easing, the monospaced fonts and colour text for style sheets. monoFont asks
 * monoFamily, which registers the embedded faces on first use and keeps its choice for the whole
 * run.
 */
#include "views/widgets/Theme.h"

#include <QFontDatabase>
#include <QPointF>

namespace rigwell::theme {

QEasingCurve hoverCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Two control points, then the end point, which must be (1, 1) for an easing curve.
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

bool registerEmbeddedFonts() {
    static const bool registered = [] {
        bool any = false;
        for (const char* face : {"Light", "Regular", "Medium", "SemiBold", "Bold"}) {
            const QString path = QStringLiteral(":/fonts/JetBrainsMono-%1.ttf").arg(QLatin1String(face));
            // The call stands left of || so that a first success does not skip the remaining
            // faces.
            any = QFontDatabase::addApplicationFont(path) >= 0 || any;
        }
        return any;
    }();
    return registered;
}

QString monoFamily() {
    static const QString family = registerEmbeddedFonts()
                                      ? QStringLiteral("JetBrains Mono")
                                      : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return family;
}

QFont monoFont(int pixelSize, int weight) {
    QFont font(monoFamily());
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Alpha becomes a fraction with three significant digits: 128 of 255 gives 0.502.
QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'g', 3);
}

}  // namespace rigwell::theme
