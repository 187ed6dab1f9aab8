/*
 * Puts the tool back to its start state around each test: SetUp resets the globals alone, while
 * TearDown also discards panels, closes ports 1 to 256 and removes the test hooks.
 */
#include "tests/support/tool_state.h"

#include "app/main.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "tests/support/tool_panels.h"

void Release_Tool(void) {
    Discard_Tool_Panels();
    for (int n = 1; n <= 256; ++n) CloseCom(n);
    Rs232SetBackend(nullptr);
    ClockSetVirtual(false);
    UiSetPopupHandler(nullptr);
    UiSetConfirmHandler(nullptr);
    UiSetFileHandler(nullptr);
    UiSetLaunchHandler(nullptr);
    UiSetFixedDateTime(0, 0, 0, 0, 0, -1);
    Reset_Tool_State();
}

void ToolStateTest::SetUp() {
    Reset_Tool_State();
}

void ToolStateTest::TearDown() {
    Release_Tool();
}
