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
