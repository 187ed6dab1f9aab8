// The real PV monitor panel, offscreen, with a simulated module behind COM3 on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_state.h"

class PvmTest : public ToolStateTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Registers of channel ch (1..4): its DP parameter, PV, auxiliary value.
    void setChannel(int ch, int dp, int pv, int aux = 0);
    // Requests for these registers go unanswered (the module stays silent for them).
    void silence(std::set<int> registers);

    int tick();  // one timer tick of the PV polling timer, as the timer would deliver it
    std::string text(int ctrl) const;
    int color(int ctrl) const;
    double number(int ctrl) const;
    double interval() const;
    int timerEnabled() const;
    int checked(int item) const;
    std::string record(const std::string& name) const;  // content of ../Record/<name>

    TestWorkdir wd_;
    std::shared_ptr<zklsim::Module> module_;
    std::shared_ptr<std::set<int>> silenced_ = std::make_shared<std::set<int>>();
};

// Control numbers of channel n (1..4) as the panel file defines them.
constexpr int kPvCtrl[] = {19, 14, 9, 2};
constexpr int kAuxCtrl[] = {24, 23, 21, 22};
constexpr int kStatusCtrl[] = {26, 17, 12, 5};
