/*
 * Reads integers from the start of typed text and runs a line edit on top of them. Typing and the
 * Up and Down keys both end in edited(), carrying the value the text means, and shown_ is told of
 * typing, steps, focus changes and stored values.
 */
#include "views/timeline/TimelineNumberField.h"

#include <QKeyEvent>
#include <algorithm>
#include <limits>

namespace rigwell {

std::optional<int> leadingInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const qsizetype digitsStart = i;
    long long magnitude = 0;
    // One past the largest int, so that -2147483648 still comes out exact. Capping at each digit
    // keeps a long run of digits from overflowing.
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = std::min(kCap, magnitude * 10 + (text[i].unicode() - u'0'));
    }
    // Blank text or a lone sign has no digit; "12px" gives 12.
    if (i == digitsStart) return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int fieldValue(QStringView text, int lo, int hi, int fallback) {
    const auto number = leadingInteger(text);
    // With 1..100 and fallback 60, "0" and "abc" give 60, "-5" gives 1 and "250" gives 100.
    if (!number || *number == 0) return fallback;
    return std::clamp(*number, lo, hi);
}

TimelineNumberField::TimelineNumberField(int lo, int hi, int fallback, QWidget* parent)
    : QLineEdit(parent), lo_(lo), hi_(hi), fallback_(fallback) {
    setAlignment(Qt::AlignCenter);
    shown_.reset(QString::number(fallback));
    connect(this, &QLineEdit::textEdited, this, [this](const QString&) {
        shown_.userTyped();
        emit edited(value());
    });
}

int TimelineNumberField::value() const {
    if (typedBounded_) return fieldValue(text(), lo_, hi_, fallback_);
    return leadingInteger(text()).value_or(fallback_);
}

void TimelineNumberField::setRange(int lo, int hi) {
    lo_ = lo;
    // Keeps lo_ <= hi_, which std::clamp needs.
    hi_ = std::max(lo, hi);
}

void TimelineNumberField::showValue(int value) {
    // A change from elsewhere (undo) replaces typed text that means another value.
    shown_.store(QString::number(value), this->value() == value);
}

void TimelineNumberField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // One step from the value the text means, inside the range.
        const int step = event->key() == Qt::Key_Up ? 1 : -1;
        // Unbounded typing can leave the value outside the range; with 0..60 and 90 typed, Down
        // gives 60.
        const int next = std::clamp(value() + step, lo_, hi_);
        shown_.stepped(QString::number(next));
        // QLineEdit emits textEdited only for the user's own editing, so a step reports itself.
        emit edited(next);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TimelineNumberField::focusInEvent(QFocusEvent* event) {
    shown_.focusIn();
    QLineEdit::focusInEvent(event);
}

void TimelineNumberField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    shown_.focusOut();
}

}  // namespace rigwell
