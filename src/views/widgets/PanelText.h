#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace rigwell {

// The theme's monospaced face at a pixel size, with letter spacing in em
// and, for headers, drawn in capitals (the text itself keeps its case).
QFont panelFont(int pixelSize, int weight = 400, double letterSpacingEm = 0, bool capitals = false);

// One line of text that paints itself with its own font and colour, elided
// at the right when it does not fit. The application style sheet does not
// reach it, so its look is exactly what the panel asks for.
class PanelText : public QWidget {
    Q_OBJECT
public:
    PanelText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // While the text is cut short, its tooltip shows the whole of it.
    void setWholeTextTip(bool on);
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshTip();

    QString text_;
    QColor color_;
    bool wholeTextTip_ = false;
};

}  // namespace rigwell
