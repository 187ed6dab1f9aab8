// The whole tool's panels with the Test & Setting page shown, a simulated module behind COM3 on
// the virtual clock, and the user's gestures on the page's controls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_state.h"

class OtherTest : public ToolStateTest {
  protected:
    void SetUp() override;

    // Gestures: a left click on a button or switch, on the output test cell of a channel, a
    // value typed into a numeric field and Enter.
    void click(int ctrl);
    void clickCell(int column);
    void type(int ctrl, const std::string& text);

    // One tick of a timer of the page, as the timer delivers it; false (and no tick) when the
    // timer is not enabled.
    bool tick(int timer);
    bool enabled(int panel, int timer) const;
    int value(int ctrl) const;
    double number(int ctrl) const;
    std::string shown(int ctrl) const;  // the text a numeric field shows
    std::string status() const;         // the test status field's text
    int statusColour() const;
    int cellColour(int column) const;
    bool visible(int ctrl) const;
    bool dimmed(int ctrl) const;
    bool pvTimer() const;  // the configuration panel's PV timer
    // The configuration panel's PV read switch on, as the hand-over from the PV monitor leaves it.
    void pvReading(bool on);

    // Requests whose start register is in the set go unanswered.
    void silence(std::set<int> registers) { *silenced_ = std::move(registers); }
    // Writes the module carried out since the last call (register, value).
    std::vector<std::pair<int, int>> newWrites();

    TestWorkdir wd_;
    std::shared_ptr<zklsim::Module> module_;
    std::shared_ptr<std::set<int>> silenced_ = std::make_shared<std::set<int>>();
    size_t seen_ = 0;  // requests heard before the last newWrites()
};

using Writes = std::vector<std::pair<int, int>>;
