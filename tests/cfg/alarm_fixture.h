// The whole tool's panels (the Alarm & Commu. page reopens the port through the communication
// panel) with the in-process simulated module behind COM3 on the virtual clock. The in-process
// line sees baud rate, parity and stop bits, so a request on the wrong settings goes unheard.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"

class AlarmPageTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // One tick of the page's timer, as the timer delivers it.
    void tick();
    bool timer_on() const;
    bool pv_timer_on() const;

    // Real user gestures on the page: a click, a typed value with Enter, a key on a ring.
    void click(int panel, int control);
    void type(int panel, int control, const std::string& text);
    void key(int panel, int control, int qt_key);
    QWidget* widget(int panel, int control) const;

    std::string text(int panel, int control) const;
    int colour(int panel, int control) const;
    int value(int panel, int control) const;
    double number(int panel, int control) const;

    // What the module heard since the last mark: "f reg word" per request, in order.
    void mark() { mark_ = module_->requestsHeard(); }
    std::vector<std::string> heard() const;

    TestWorkdir wd_;
    std::shared_ptr<zklsim::Module> module_;
    size_t mark_ = 0;
};

// "f reg word" as heard() gives it.
std::string Req(int function, int reg, int word);
