#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/MainWindow.h"
#include "host/HostServices.h"
#include "support/DeferredScriptedDesktop.h"

namespace rigwell::testing {

// A whole editor window whose dialogs, messages and questions are answered
// by a script, while every file operation behind them stays real.
class EditorWindowTest : public ::testing::Test {
protected:
    EditorWindowTest() { window.host().setDesktop(std::make_unique<DeferredScriptedDesktop>(script)); }

    std::shared_ptr<DesktopScript> script = std::make_shared<DesktopScript>();
    MainWindow window;
};

}  // namespace rigwell::testing
