// The whole tool against the simulated module in process, on the virtual clock, behind COM200:
// a pinned device must exist to be listed, so a pty stands in for the adapter and the in-process
// backend answers behind whatever path is opened. A high number stays clear of the machine's own
// ports, which the inventory lists too.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "model/shared.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "sim/zkl_sim.h"
#include "tests/app/tool_fixture.h"

class SimToolTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        UiSetPopupHandler(ignore_popup);
        ClockSetVirtual(true);
        zklsim::Config config;
        config.thermal = false;
        module_ = std::make_shared<zklsim::Module>(config);
        Rs232SetBackend(zklsim::MakeInProcessBackend(module_));
        pty_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(pty_, 0);
        ASSERT_EQ(grantpt(pty_), 0);
        ASSERT_EQ(unlockpt(pty_), 0);
        wd_.write("COM_Map.txt", std::string("COM200=") + ptsname(pty_) + "\n");
        gQuit = 0;
    }
    // The panels go too (a PV monitor left polling would tick into the next test), with the
    // port, the backend and the clock.
    void TearDown() override {
        ToolTest::TearDown();
        if (pty_ >= 0) close(pty_);
    }
    static void ignore_popup(const std::string&, const std::string&) {}

    std::shared_ptr<zklsim::Module> module_;
    int pty_ = -1;
};
