// The Calibration page shown on the real configuration panel (offscreen) against the simulated
// module behind COM3 on the virtual clock, driven by clicks and typed values as a technician
// does; the page's timers tick when the test says so.
#pragma once

#include <string>
#include <vector>

#include "sim/zkl_sim.h"
#include "tests/cfg/cfg_fixture.h"

class CaliTest : public CfgModuleTest {
  protected:
    void SetUp() override;

    // User gestures.
    void clickChannel(int channel);  // the channel table's cell of that channel
    void clickPoint(int point);      // a point switch
    void clickButton(int ctrl);
    void typeInto(int ctrl, const std::string& text);  // typed into a numeric field, then Enter

    // One tick of a page timer, as the timer would deliver it; false (and no tick) when the
    // timer is not running.
    bool tick(int timer);
    bool running(int timer) const;
    bool pvRunning() const;  // the configuration panel's PV timer
    double interval(int timer) const;

    std::string status() const;
    int statusColour() const;
    int value(int ctrl) const;
    double number(int ctrl) const;
    bool dimmed(int ctrl) const;
    bool on(int ctrl) const;
    int cellColour(int column) const;

    // Requests heard since the last mark, and the writes among them.
    void mark();
    std::vector<zklsim::Request> heard() const;
    std::vector<zklsim::Write> written() const;

    // Picks a channel and lets its range read happen.
    void chooseChannel(int channel);

    size_t mark_ = 0;
};
