// A test panel with one control of each kind, loaded into a private working tree, and recorders
// for every callback it names.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/support/test_workdir.h"

struct UiEvent {
    int panel, control, event, data1, data2;
    bool operator==(const UiEvent&) const = default;
};
void PrintTo(const UiEvent& e, std::ostream* os);

extern std::vector<UiEvent> gCtrlEvents;              // Ctrl_F and Tick_F
extern std::vector<UiEvent> gPanelEvents;             // Panel_F (control 0)
extern std::vector<UiEvent> gMenuEvents;              // Menu_F: {panel, item, 0, menuBar, 0}
extern std::function<void(const UiEvent&)> gOnEvent;  // runs inside every recorder

// Control numbers of test_panel.ui.
enum {
    kGo = 2,
    kCount,
    kSv,
    kName,
    kStatus,
    kBaud,
    kPorts,
    kSwitch,
    kTable,
    kTabs,
    kTimer,
    kLed,
    kChart,
    kPlain,
    kScrollNum,
    kScrollRing,
    kAux,
    kMenuPv = 100,
    kStart = 101,
    kStop = 102,
};

class UiPanelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    QWidget* W(int control) const { return W(panel, control); }
    static QWidget* W(int panel, int control);
    void Show();  // displays the panel and waits until it is active
    std::vector<UiEvent> AllEvents() const;

    TestWorkdir work;
    int panel = 0;
};

// Runs the event loop until pred holds or a generous deadline passes.
bool WaitFor(const std::function<bool()>& pred, int ms = 5000);
void RegisterTestCallbacks();
