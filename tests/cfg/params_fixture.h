// The configuration panel shown offscreen with the simulated module behind COM3: helpers to
// drive the Parameters page and the live view with real events and to read what the module
// was sent.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/cfg/cfg_fixture.h"

class ParamsTest : public CfgModuleTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Timer ticks, as the timers would deliver them.
    void tick_rw();
    void tick_pv();
    void tick_do();

    // A real left click on a control (a spin box gets it on its text, where a user clicks).
    void click(int panel, int control);
    // Types a value into a numeric field and presses Enter.
    void type_in(int panel, int control, const std::string& text);

    // Parameter field of offset k: value and display precision.
    double field(int offset) const;
    int precision(int offset) const;
    int value(int panel, int control) const;
    int colour(int panel, int control) const;
    int enabled(int panel, int control) const;
    int dimmed(int panel, int control) const;
    double interval(int panel, int control) const;

    // The channel's block in the module: every register a distinct value, DP as given.
    void fill_block(int channel, int dp);
    // Requests the module heard from now on: forget the earlier ones.
    void mark() { seen_ = module_->requestLog().size(); }
    // (register, value) of the writes since mark(), in order.
    std::vector<std::pair<int, int>> writes() const;
    // Start registers of the reads since mark(), in order.
    std::vector<int> reads() const;

    size_t seen_ = 0;
};
