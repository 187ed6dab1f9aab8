// The registry reads the panel handles at the moment of each lookup: before the panels are
// loaded every id yields handle 0, afterwards the live handles. Its own program, so that no
// other test has loaded panels first.
#include <gtest/gtest.h>

#include "model/model.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_panels.h"

namespace {

int gPopups = 0;
void CountPopup(const std::string&, const std::string&) {
    ++gPopups;
}

TEST(RegistryUnloaded, LookupsFollowThePanelGlobals) {
    TestWorkdir wd;
    UiSetPopupHandler(CountPopup);
    int before[116][2];
    for (int id = 0; id < 116; ++id) {
        search_Handle_Ctrl(id, before[id]);
        EXPECT_EQ(before[id][0], 0) << "id " << id;
        EXPECT_GT(before[id][1], 0) << "id " << id;
    }
    EXPECT_EQ(gPopups, 0);

    ASSERT_GE(Load_Tool_Panels_Inert(), 0) << UiLastErrorText();
    for (int id = 0; id < 116; ++id) {
        int c[2];
        search_Handle_Ctrl(id, c);
        const int expected = id == 0 || (id >= 20 && id <= 27) ? gvZKL_CFG
                             : id <= 19                        ? gvZKL_PVM
                             : id <= 59                        ? gvCFG
                             : id <= 69                        ? gvAL
                             : id <= 71                        ? gvCFG
                             : id <= 74                        ? gvAL
                             : id <= 79                        ? gvCFG
                             : id <= 89                        ? gvCali
                             : id <= 102                       ? gvMenu_PVM
                                                               : gvMenu_CFG;
        EXPECT_EQ(c[0], expected) << "id " << id;
        EXPECT_GT(c[0], 0) << "id " << id;
        EXPECT_EQ(c[1], before[id][1]) << "id " << id;
    }
    Discard_Tool_Panels();
    UiSetPopupHandler(nullptr);
}

}  // namespace
