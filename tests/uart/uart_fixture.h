// The communication panel loaded offscreen in a private working directory, with the serial
// port behind a fake device set or the simulated module.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_state.h"

// Devices by path: an open status for each (0 opens, negative fails with it); others are
// absent. Channels accept every write and never answer.
class FakePorts : public SerialBackend {
  public:
    std::map<std::string, int> status;
    std::vector<std::string> opened;  // paths, in open order
    std::vector<LineSettings> lines;  // settings of each open
    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* result, std::string* why) override;
};

class CommuTest : public ToolStateTest {
  public:
    // Message boxes shown, as (title, text).
    static std::vector<std::pair<std::string, std::string>> popups;

  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the three panels as start-up does and shows the communication panel.
    void LoadPanels();
    // "COM<n>=<path>" lines for COM_Map.txt.
    void MapPorts(const std::vector<int>& numbers);
    static std::string PathOf(int number);

    std::shared_ptr<FakePorts> UseFakePorts();
    // The module behind every mapped port; also maps COM3 and shows it in the port field.
    std::shared_ptr<zklsim::Module> UseModule(const zklsim::Config& config);

    // Panel state.
    std::string Text(int control) const;
    int Int(int control) const;
    int Attr(int control, int attribute) const;
    std::string Status() const { return Text(kStatus); }
    int StatusColour() const;
    std::vector<std::pair<std::string, int>> ListItems() const;
    void Set(int control, int value) const;

    // Timer ticks while the scan timer is enabled, at most max; returns the number delivered.
    int RunScan(int max);
    // Requests of one function code the module served, as hex lines of its request log.
    static std::vector<std::string> Requests(const zklsim::Module& module, int function);

    TestWorkdir wd;

  private:
    static const int kStatus;
};
