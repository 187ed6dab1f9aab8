/*
 * Puts the communication panel on a substitute serial backend and lets a test drive and read it
 * through the program's own control calls. SetUp resets the popup log, the clock mode and the
 * hand-over globals. A test then calls LoadPanels, and after it UseModule, which installs the
 * simulator, maps COM3 and writes the port field, or UseFakePorts, which only installs silent
 * devices. RunScan calls the timer's callback directly, so a scan advances one step per call
 * without waiting for the timer.
 */
#include "tests/uart/uart_fixture.h"

#include <cstdio>

#include "app/main.h"
#include "cfg/Alarm_COM.h"
#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

class SilentChannel : public SerialChannel {
  public:
    int flushOut() override { return 0; }
    int flushIn() override { return 0; }
    int write(const char*, int count) override { return count; }
    // Spends the whole timeout on the program's clock before returning 0 bytes, as on a line where
    // nothing answers.
    int read(char*, int, double seconds) override {
        ClockSleep(seconds);
        return 0;
    }
    std::string errorText() const override { return {}; }
};

void record_popup(const std::string& title, const std::string& text) {
    CommuTest::popups.emplace_back(title, text);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> CommuTest::popups;
const int CommuTest::kStatus = COMMU_STATUS;

// A path not in status fails with -4, and a negative status is handed back as the result: an entry
// of -6 gives -6 and "Device busy". Failed opens are not recorded, so opened and lines stay in
// step, index by index.
std::unique_ptr<SerialChannel> FakePorts::open(const std::string& path, const LineSettings& line,
                                               int* result, std::string* why) {
    const auto it = status.find(path);
    if (it == status.end() || it->second < 0) {
        *result = it == status.end() ? -4 : it->second;
        *why = "open " + path + ": " + (it == status.end() ? "No such device" : "Device busy");
        return nullptr;
    }
    opened.push_back(path);
    lines.push_back(line);
    *result = 0;
    return std::make_unique<SilentChannel>();
}

void CommuTest::SetUp() {
    ToolStateTest::SetUp();
    // The list is static so that the free function record_popup can reach it, and would otherwise
    // carry over entries from the previous test.
    popups.clear();
    UiSetPopupHandler(record_popup);
    ClockSetVirtual(true);
    // Off their start values, so that what the hand-over sets shows.
    gvChan = 0;
    gvAL_idx = 0;
}

void CommuTest::TearDown() {
    ToolStateTest::TearDown();
}

void CommuTest::LoadPanels() {
    // The start-up path: every module's callbacks, the three panels, menu bars and pages.
    ASSERT_EQ(Load_All_Panels(), 0) << UiLastErrorText();
    ASSERT_GT(gvCommu, 0);
    ASSERT_GT(gvZKL_PVM, 0);
    ASSERT_GT(gvMenu_PVM, 0);
    DisplayPanel(gvCommu);
}

std::string CommuTest::PathOf(int number) {
    return "/dev/zkl-test-" + std::to_string(number);
}

void CommuTest::MapPorts(const std::vector<int>& numbers) {
    std::string map;
    for (int n : numbers) map += "COM" + std::to_string(n) + "=" + PathOf(n) + "\n";
    wd.write("COM_Map.txt", map);
}

std::shared_ptr<FakePorts> CommuTest::UseFakePorts() {
    auto ports = std::make_shared<FakePorts>();
    Rs232SetBackend(ports);
    return ports;
}

std::shared_ptr<zklsim::Module> CommuTest::UseModule(const zklsim::Config& config) {
    auto module = std::make_shared<zklsim::Module>(config);
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    MapPorts({3});
    Set(COMMU_PORT_NUM, 3);
    return module;
}

std::string CommuTest::Text(int control) const {
    std::string text;
    EXPECT_GE(GetCtrlVal(gvCommu, control, &text), 0) << "control " << control;
    return text;
}

int CommuTest::Int(int control) const {
    // A start value that no test expects, so a failed read cannot pass for a real one.
    int value = -12345;
    EXPECT_GE(GetCtrlVal(gvCommu, control, &value), 0) << "control " << control;
    return value;
}

int CommuTest::Attr(int control, int attribute) const {
    int value = -12345;
    EXPECT_GE(GetCtrlAttribute(gvCommu, control, attribute, &value), 0)
        << "control " << control << " attribute " << attribute;
    return value;
}

int CommuTest::StatusColour() const {
    return Attr(kStatus, ATTR_TEXT_COLOR);
}

// Reading the values moves the selection, so the list is left on its last item.
std::vector<std::pair<std::string, int>> CommuTest::ListItems() const {
    std::vector<std::pair<std::string, int>> items;
    int count = 0;
    GetNumListItems(gvCommu, COMMU_PORT_LIST, &count);
    for (int i = 0; i < count; ++i) {
        std::string label;
        GetLabelFromIndex(gvCommu, COMMU_PORT_LIST, i, &label);
        int before = 0;
        // The value of an item: select it, read the list's value.
        SetCtrlIndex(gvCommu, COMMU_PORT_LIST, i);
        GetCtrlVal(gvCommu, COMMU_PORT_LIST, &before);
        items.emplace_back(label, before);
    }
    return items;
}

void CommuTest::Set(int control, int value) const {
    ASSERT_GE(SetCtrlVal(gvCommu, control, value), 0) << "control " << control;
}

int CommuTest::RunScan(int max) {
    int ticks = 0;
    // The timer is checked before each tick, so the tick that ends the scan is still counted, and
    // the result is 0 when no scan is running.
    while (ticks < max && Attr(COMMU_SCAN_TIMER, ATTR_ENABLED)) {
        int result = 0;
        CallCtrlCallback(gvCommu, COMMU_SCAN_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
        ++ticks;
    }
    return ticks;
}

std::vector<std::string> CommuTest::Requests(const zklsim::Module& module, int function) {
    char prefix[8];
    // Function 3 gives " 03 ", compared at offset 2, just after the two address digits: "01 03 00
    // ..." matches, while "01 06 03 ..." does not, because a 03 further on is data.
    std::snprintf(prefix, sizeof prefix, " %02X ", function);
    std::vector<std::string> out;
    for (const std::string& line : module.requestLog())
        if (line.size() > 6 && line.compare(2, 4, prefix) == 0) out.push_back(line);
    return out;
}
