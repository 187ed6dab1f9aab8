// One set-up and one reset for the tests that drive the tool's panels: every test starts from
// the program's start values and leaves no panel, port, backend or test hook behind.
#pragma once

#include <gtest/gtest.h>

// Back to the start: panels discarded, every port closed, the real serial backend and clock,
// no test hooks, and every global at its start value (Reset_Tool_State).
void Release_Tool(void);

class ToolStateTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
