#pragma once

#include <QWidget>

class QHBoxLayout;

namespace rigwell {

class PanelText;

// A panel's or section's header: 10 px bold capitals in the dim colour on
// the second panel shade, a 1 px bottom border, 8 px above and below, and
// optional controls on its right.
class PanelHeader : public QWidget {
    Q_OBJECT
public:
    PanelHeader(const QString& title, QWidget* parent = nullptr, int leftInset = 16, int rightInset = 12);

    QString title() const;
    void setTitle(const QString& title);

    // Puts a control after the title, at the right end.
    void addTrailing(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelText* title_;
    QHBoxLayout* layout_;
};

}  // namespace rigwell
