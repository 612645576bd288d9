#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include "model/Stores.h"
#include "views/timeline/TimelineStrip.h"

namespace rigwell::testing {

// A strip over the whole of a 1000 x 300 window and a focus button at
// `buttonY` under it; the window shown and active, the button holding the
// focus. The strip.
inline TimelineStrip* showStrip(Stores& s, QWidget& window, int buttonY) {
    window.resize(1000, 300);
    auto* strip = new TimelineStrip(s, &window);
    strip->fitWidth(1000);
    auto* button = new QPushButton(QStringLiteral("focus"), &window);
    button->setGeometry(200, buttonY, 100, 24);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    return strip;
}

}  // namespace rigwell::testing
