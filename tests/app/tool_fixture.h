// The tool as the program starts it: all panels from ../ui, the saved files restored, the
// communication panel shown; and the event loop run for real timers.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <string>

#include "app/main.h"
#include "platform/ui.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_state.h"

class ToolTest : public ToolStateTest {
  protected:
    void start() {
        ASSERT_GE(Load_All_Panels(), 0) << UiLastErrorText();
        Commu_initial();
        DisplayPanel(gvCommu);
    }
    static std::string text(int panel, int ctrl) {
        std::string s;
        GetCtrlVal(panel, ctrl, &s);
        return s;
    }
    static int value(int panel, int ctrl) {
        int v = -1;
        GetCtrlVal(panel, ctrl, &v);
        return v;
    }
    // Runs the event loop until the condition holds, the program quits or the seconds pass.
    template <class Cond>
    static bool run_until(Cond cond, double seconds) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end && !gQuit) {
            if (cond()) return true;
            ProcessSystemEvents();
            QTest::qWait(10);
        }
        return cond();
    }
    static void run_for(double seconds) {
        run_until([] { return false; }, seconds);
    }

    TestWorkdir wd_;
};
