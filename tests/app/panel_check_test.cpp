// The start-up check of the panel files asks for each control the panels' headers number once:
// the registry's controls with the registry's kinds, the rest from the check's own list. A
// control added to a header and to no list, or kept in both, is caught here, not by a user.
#include "app/panel_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "model/model.h"
#include "model/shared.h"
#include "tests/app/tool_fixture.h"

namespace {

struct Numbered {
    std::string name;
    int panel;  // a panel or page handle, or a menu bar's
    bool menu;
    int control;
};

// Which panel a control name belongs to, by the prefix its header gives it; longest first.
bool panel_of(const std::string& name, int* panel, bool* menu) {
    const std::pair<const char*, const int*> kPrefixes[] = {
        {"CFG_MENU_", &gvMenu_CFG},
        {"PVM_MENU_", &gvMenu_PVM},
        {"CFG_PAGE_", &gvCFG},
        {"CFG_", &gvZKL_CFG},
        {"PVM_", &gvZKL_PVM},
        {"COMMU_", &gvCommu},
        {"AL_", &gvAL},
        {"OTHER_", &gvOther},
        {"CALI_", &gvCali},
    };
    for (const auto& [prefix, handle] : kPrefixes) {
        if (name.rfind(prefix, 0) != 0) continue;
        *panel = *handle;
        *menu = handle == &gvMenu_CFG || handle == &gvMenu_PVM;
        return true;
    }
    return false;
}

std::vector<Numbered> header_controls() {
    std::vector<Numbered> all;
    const std::regex entry(R"(^\s*([A-Z][A-Z0-9_]*)\s*=\s*(\d+)\s*,)");
    for (const char* header : {"uart/UART_panel.h", "pvm/ZKL_PVM_panel.h", "cfg/ZKL_CFG_panel.h"}) {
        std::ifstream in(std::string(ZKL_SOURCE_DIR) + "/" + header);
        EXPECT_TRUE(in) << header;
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, entry) || m[1] == "PVM_PANEL") continue;
            Numbered n{m[1], 0, false, std::stoi(m[2])};
            EXPECT_TRUE(panel_of(n.name, &n.panel, &n.menu)) << header << ": " << n.name;
            all.push_back(n);
        }
    }
    return all;
}

class PanelCheckTest : public ToolTest {};

TEST_F(PanelCheckTest, EveryNumberedControlIsCheckedOnceWithTheRealFilesPassing) {
    start();
    const std::vector<Numbered> controls = header_controls();
    ASSERT_GT(controls.size(), 100u);  // the three headers were read
    int count = 0;
    const PanelControl* listed = Panel_Check_Controls(&count);
    for (const Numbered& n : controls) {
        int times = 0;
        for (int id = 0; id <= 115; ++id) {
            int c[2];
            search_Handle_Ctrl(id, c);
            const bool menu = Registry_Ctrl_Kinds(id) == 0;
            if (c[0] == n.panel && c[1] == n.control && menu == n.menu) ++times;
        }
        for (int k = 0; k < count; ++k)
            if (*listed[k].panel == n.panel && listed[k].control == n.control &&
                (listed[k].kinds == 0) == n.menu)
                ++times;
        EXPECT_EQ(times, 1) << n.name << " (" << n.control << ") is checked " << times
                            << " times at start-up";
    }
    EXPECT_EQ(Check_Panel_Controls(), 0);
}

}  // namespace
