// The files a session on the configuration panel writes, with the tool keeping its files per
// user (as an installed program does): the Parameters page's lists and error records, the last
// exchange, the language, the ambient temperature, the address and a bad registry id each land
// in their folder with the content they have beside the program; the working directory the
// tool started in gets none of them.
#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/Search_APIs.h"
#include "model/model.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"
#include "tests/cfg/params_fixture.h"

namespace fs = std::filesystem;

namespace {

enum { kSV = 0, kSOP = 3 };
const int kReadAll = 18, kWrite = 19, kSelect = 59;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename());
    return names;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void ignore_popup(const std::string&, const std::string&) {}

class UserFoldersTest : public ParamsTest {
  protected:
    void SetUp() override {
        ParamsTest::SetUp();
        UiSetPopupHandler(ignore_popup);  // the bad registry id's message
        before_ = names_in(wd_.bin());
        // An installed program: bin/ beside share/zkl-config/.
        const fs::path prog = fs::path(home_.path().toStdString()) / "usr";
        fs::create_directories(prog / "bin");
        fs::create_directories(prog / "share/zkl-config/ui");
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
            setenv(v, (home_.path().toStdString() + "/" + v).c_str(), 1);
        ASSERT_EQ(Work_Dirs_Setup((prog / "bin").string(), nullptr), 1);
        settings_ = Work_Dirs().settings;
        logs_ = Work_Dirs().logs;
    }
    void TearDown() override {
        Work_Dirs_Reset();
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) unsetenv(v);
        fs::current_path(wd_.bin());
        ParamsTest::TearDown();
    }

    QTemporaryDir home_;
    std::set<std::string> before_;
    fs::path settings_, logs_;
};

TEST_F(UserFoldersTest, EveryFileOfASessionLandsInItsFolder) {
    fill_block(1, 1);
    gvChan = 1;
    click(gvCFG, kReadAll);
    tick_rw();
    ASSERT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read OK");
    click(gvCFG, kWrite);  // write all
    tick_rw();
    click(gvCFG, kSelect);  // write select: SV only
    click(gvCFG, Paras_info(kSV)->control);
    click(gvCFG, kWrite);
    tick_rw();
    click(gvCFG, kSelect);
    silence({kSOP});  // a single write and a write all that fail at SOP
    type_in(gvCFG, Paras_info(kSOP)->control, "-1.5");
    tick_rw();
    click(gvCFG, kWrite);
    tick_rw();
    silence({});
    CallMenuCallback(gvMenu_CFG, CFG_MENU_TRAD_CHINESE);
    ASSERT_GE(Save_Temper_around(24.6), 0);
    ASSERT_GE(Write_Saved_Address(7, nullptr), 0);
    int ctrl[2];
    search_Handle_Ctrl(999, ctrl);

    EXPECT_EQ(names_in(settings_),
              (std::set<std::string>{"Lang_type.txt", "Temper_around.txt", "ZKL_ID.txt"}));
    EXPECT_EQ(slurp(settings_ / "Lang_type.txt"), "1");
    EXPECT_EQ(slurp(settings_ / "Temper_around.txt"), "24.6\n");
    EXPECT_EQ(slurp(settings_ / "ZKL_ID.txt"), "7\n");
    EXPECT_EQ(names_in(logs_),
              (std::set<std::string>{"Mobus_Error .txt", "R_Paras_list.txt", "W_Paras_list.txt",
                                     "W_Paras_Sel_list.txt", "W_Paras_Err.txt", "W_S_Para.txt",
                                     "W_S_Para_Err.txt", "Ctrl_Error.txt", "Snapshot history"}));
    EXPECT_EQ(slurp(logs_ / "W_Paras_Sel_list.txt"),
              "Write select: Ch1\naddr=0x00\tdata=100\nSV\n");
    EXPECT_EQ(slurp(logs_ / "W_S_Para.txt"), "addr=0x03\tdata=-15\n");
    EXPECT_EQ(slurp(logs_ / "W_S_Para_Err.txt"), "gr = -1\naddr = 0x03\ndata = 0xfffffff1\n");
    EXPECT_EQ(slurp(logs_ / "W_Paras_Err.txt"), "gr = -1\naddr = 0x03\ndata = 0xfffffff1\n");
    EXPECT_EQ(
        slurp(logs_ / "W_Paras_list.txt").rfind("Write all: Ch1\naddr=0x00\tdata=100\nSV\n", 0),
        0u);
    EXPECT_NE(slurp(logs_ / "R_Paras_list.txt").find("\nRead all: Ch1\naddr=0x00\tdata=100\n"),
              std::string::npos);
    EXPECT_EQ(slurp(logs_ / "Ctrl_Error.txt"), "999");
    EXPECT_EQ(names_in(wd_.bin()), before_) << "written beside the program";
}

}  // namespace
