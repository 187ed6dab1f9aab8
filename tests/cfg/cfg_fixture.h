// The configuration panel loaded on its own (offscreen), with its page handles in the globals
// the modules read, and optionally a simulated module behind COM3 on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_state.h"

class QAbstractSpinBox;
class QWidget;

// What every page fixture drives and reads the panels with.
QWidget* CfgWidget(int panel, int ctrl);
// One tick of a timer control, as the timer delivers it; the callback's result.
int CfgTick(int panel, int timer);
// An integer attribute of a control, -1 when it cannot be read.
int CfgAttr(int panel, int ctrl, int attr);
bool CfgTimerOn(int panel, int timer);
int CfgColour(int panel, int ctrl);  // text colour
std::string CfgText(int panel, int ctrl);
// The background of row 1's cell in a column of a table control.
int CfgCellColour(int panel, int table, int column);
// A left click at a control's left end (where a switch takes it), on a table cell of row 1, and a
// value typed into a numeric field over what it held, then Enter.
void CfgClickLeftEnd(QWidget* w);
void CfgClickCell(int panel, int table, int column);
void CfgTypeInto(QAbstractSpinBox* spin, const std::string& text);

class CfgPanelTest : public ToolStateTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string text(int panel, int ctrl) const;

    TestWorkdir wd_;
};

class CfgModuleTest : public CfgPanelTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Requests whose start register is in the set go unanswered.
    void silence(std::set<int> registers) { *silenced_ = std::move(registers); }

    std::shared_ptr<zklsim::Module> module_;
    std::shared_ptr<std::set<int>> silenced_ = std::make_shared<std::set<int>>();
};
