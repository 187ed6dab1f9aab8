// Write to CH, write select and the single write on the Parameters page, with their logs.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/Search_APIs.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/params_fixture.h"
#include "tests/support/a11y.h"
#include "tests/support/full_disk.h"

namespace {

enum { kSV = 0, kSOP = 3, kHYS = 12, kDP = 18, kCTRL = 26, kPVSE = 25 };
const int kReadAll = 18, kWrite = 19, kSelect = 59;
const int kTick[5] = {0, 63, 62, 61, 60};  // tick box of channel n
const int kDpOffsets[10] = {0, 1, 2, 12, 14, 15, 19, 20, 23, 24};

using Writes = std::vector<std::pair<int, int>>;

int ctl(int offset) {
    return Paras_info(offset)->control;
}

class WriteTest : public ParamsTest {
  protected:
    // Reads channel n into the page (the way a technician starts).
    void read_channel(int n) {
        gvChan = n;
        click(gvCFG, kReadAll);
        tick_rw();
        ASSERT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read OK");
    }
    void press_write() {
        mark();
        click(gvCFG, kWrite);
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Writing");
        EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_BLUE);
        tick_rw();
    }
    int bg(int offset) const {
        int c = -1;
        GetCtrlAttribute(gvCFG, ctl(offset), ATTR_TEXT_BGCOLOR, &c);
        return c;
    }
    std::string label(int panel, int control) const {
        std::string s;
        GetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, &s);
        return s;
    }
    // Every writable parameter of channel n at its value: the writes of write all.
    Writes all_of(int n) const {
        Writes w;
        for (int k = 0; k < 32; ++k)
            if (k != kCTRL) w.push_back({32 * (n - 1) + k, module_->reg(32 * (n - 1) + k)});
        return w;
    }
    static std::string line(const char* format, int reg, int value, int k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, format, reg, value, Paras_info(k)->name);
        return buf;
    }
};

// Write to CH on channel 2: 31 writes in address order, CTRL (0x3A) left out, each register
// getting back exactly what was read, and the list file line by line.
TEST_F(WriteTest, WriteAllWritesThe31InAddressOrderSkippingCtrl) {
    fill_block(2, 2);
    // Values single precision would not give back at two or four decimals.
    module_->setReg(32 + kSV, 53);
    module_->setReg(32 + kHYS, 209);
    module_->setReg(32 + kPVSE, 7);
    module_->setReg(32 + kSOP, 0xFFFB);
    read_channel(2);
    const Writes expected = all_of(2);
    ASSERT_EQ(expected.size(), 31u);
    for (auto [reg, value] : expected) module_->setReg(reg, 0);

    press_write();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_DK_GREEN);
    Writes sent = writes();
    EXPECT_EQ(sent, expected);
    std::string list = "Write all: Ch2\n";
    for (int k = 0; k < 32; ++k) {
        if (k == kCTRL) continue;
        const int v = To_Signed16(module_->reg(32 + k));  // the signed value sent
        list += line("addr=0x%02x\tdata=%d\n%s\n", 32 + k,
                     Paras_info(k)->is_int ? module_->reg(32 + k) : v, k);
    }
    EXPECT_EQ(wd_.read("W_Paras_list.txt"), list);
    EXPECT_NE(list.find("addr=0x23\tdata=-5\nSOP\n"), std::string::npos);

    // Rewritten, not appended.
    press_write();
    EXPECT_EQ(wd_.read("W_Paras_list.txt"), list);
}

// Raw values a read shows at two to four decimals go back out unchanged through the field
// (single precision alone sends 53 as 52 at two decimals, 7 as 6 at four); every seventh raw
// value of the whole range, and the known bad ones.
TEST_F(WriteTest, ShownValuesEncodeToTheirRawValues) {
    std::vector<int> raws = {53, 209, 7, -53, 32767, -32768};
    for (int raw = -32768; raw <= 32767; raw += 7) raws.push_back(raw);
    for (int d = 2; d <= 4; ++d) {
        SetCtrlAttribute(gvCFG, ctl(kSV), ATTR_PRECISION, d);
        int bad = 0;
        for (int raw : raws) {
            Set_float_Value(ID_PARA(kSV), Raw_To_Scaled(raw, d));  // as a read shows it
            if (Paras_field_value(kSV) != raw && ++bad < 5) ADD_FAILURE() << raw << " at " << d;
        }
        EXPECT_EQ(bad, 0) << "decimals " << d;
    }
}

// A failure stops the channel at once: earlier registers stay written, the error record names
// the failed one.
TEST_F(WriteTest, FailedWriteStopsTheChannelAndIsRecorded) {
    fill_block(1, 1);
    read_channel(1);
    SetCtrlVal(gvCFG, ctl(kSOP), -10.0);
    silence({kSOP});
    press_write();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write Error");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_RED);
    EXPECT_EQ(writes(), (Writes{{0, 100}, {1, 101}, {2, 102}, {3, 0xFF9C}}));
    EXPECT_EQ(wd_.read("W_Paras_Err.txt"), "gr = -1\naddr = 0x03\ndata = 0xffffff9c\n");
    EXPECT_EQ(wd_.read("W_Paras_list.txt"),
              "Write all: Ch1\naddr=0x00\tdata=100\nSV\naddr=0x01\tdata=101\nRAMP\n"
              "addr=0x02\tdata=102\nSSV\n");
}

// The module behind COM3 through a channel that, as the write request number `at` goes out,
// takes a copy of a file: what a kill at that moment would leave of it.
class SnapshotBackend : public SerialBackend {
  public:
    SnapshotBackend(std::shared_ptr<SerialBackend> inner, int at, std::string file)
        : inner_(std::move(inner)), at_(at), file_(std::move(file)) {}
    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* status, std::string* why) override {
        auto channel = inner_->open(path, line, status, why);
        if (!channel) return nullptr;
        return std::make_unique<Channel>(std::move(channel), this);
    }
    std::string snapshot;

  private:
    class Channel : public SerialChannel {
      public:
        Channel(std::unique_ptr<SerialChannel> inner, SnapshotBackend* owner)
            : inner_(std::move(inner)), owner_(owner) {}
        int flushOut() override { return inner_->flushOut(); }
        int flushIn() override { return inner_->flushIn(); }
        int write(const char* data, int count) override {
            if (count >= 2 && data[1] == 6 && ++owner_->writes_ == owner_->at_) {
                std::ifstream in(owner_->file_, std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                owner_->snapshot = text.str();
            }
            return inner_->write(data, count);
        }
        int read(char* data, int count, double timeout) override {
            return inner_->read(data, count, timeout);
        }
        std::string errorText() const override { return inner_->errorText(); }

      private:
        std::unique_ptr<SerialChannel> inner_;
        SnapshotBackend* owner_;
    };
    std::shared_ptr<SerialBackend> inner_;
    int at_;
    int writes_ = 0;
    std::string file_;
};

// A kill during Write to CH or write select: the log holds a line for each of the 11 writes
// that reached the module before the 12th went out.
TEST_F(WriteTest, LogHoldsEveryWriteSentSoFar) {
    for (bool select : {false, true}) {
        SCOPED_TRACE(select ? "write select" : "write all");
        const char* name = select ? "W_Paras_Sel_list.txt" : "W_Paras_list.txt";
        fill_block(1, 0);
        read_channel(1);
        auto backend =
            std::make_shared<SnapshotBackend>(zklsim::MakeInProcessBackend(module_), 12, name);
        Rs232SetBackend(backend);
        ASSERT_EQ(OpenComConfig(3, "COM3", 9600, 0, 8, 1, 0, 0), 0);
        ASSERT_EQ(SetComTime(3, 1.0), 0);
        if (select) click(gvCFG, kSelect);
        press_write();
        ASSERT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
        std::string lines = select ? "Write select: Ch1\n" : "Write all: Ch1\n";
        for (int k = 0; k < 11; ++k)
            lines += line(select ? "addr=0x%02x\tdata=%d\t%s\n" : "addr=0x%02x\tdata=%d\n%s\n", k,
                          module_->reg(k), k);
        EXPECT_EQ(backend->snapshot, lines);
        if (select) click(gvCFG, kSelect);  // off again
    }
}

// A full disk: the writes still reach the module, and every log the Parameters page rewrites
// keeps what it held; none is left empty.
TEST_F(WriteTest, FullDiskLeavesTheLogsAsTheyWere) {
    fill_block(1, 0);
    read_channel(1);
    const char* logs[] = {"W_Paras_list.txt", "W_S_Para.txt", "W_S_Para_Err.txt", "Ctrl_Error.txt"};
    for (const char* name : logs) wd_.write(name, std::string("before ") + name + "\n");
    {
        FullDisk full;
        press_write();
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
        EXPECT_EQ(writes(), all_of(1));
        // A single write that fails, and a registry id that does not exist.
        silence({kSOP});
        mark();
        type_in(gvCFG, ctl(kSOP), "-0.5");
        tick_rw();
        EXPECT_EQ(writes(), (Writes{{kSOP, 0xFFFB}}));
        UiSetPopupHandler([](const std::string&, const std::string&) {});
        int ctrl[2];
        search_Handle_Ctrl(999, ctrl);
        UiSetPopupHandler(nullptr);
    }
    for (const char* name : logs) EXPECT_EQ(wd_.read(name), std::string("before ") + name + "\n");
    // Without a file before, none is made.
    for (const char* name : logs) std::remove(name);
    {
        FullDisk full;
        silence({});
        type_in(gvCFG, ctl(kSOP), "-1.5");
        tick_rw();
    }
    EXPECT_FALSE(wd_.exists("W_S_Para.txt"));
}

TEST_F(WriteTest, SelectModeSwitchShowsTheTickBoxesAndClearsTheMarks) {
    gvChan = 2;
    SetCtrlVal(gvCFG, kTick[4], 1);  // kept whatever the mode
    click(gvCFG, kSelect);
    for (int n = 1; n <= 4; ++n) {
        int visible = -1;
        GetCtrlAttribute(gvCFG, kTick[n], ATTR_VISIBLE, &visible);
        EXPECT_EQ(visible, 1);
    }
    EXPECT_EQ(value(gvCFG, kTick[2]), 1);
    EXPECT_EQ(value(gvCFG, kTick[4]), 1);
    EXPECT_EQ(label(gvCFG, kWrite), "Write select");

    click(gvCFG, ctl(kSV));
    click(gvCFG, ctl(kHYS));
    EXPECT_EQ(bg(kSV), PARAS_MARKED);
    EXPECT_EQ(bg(kHYS), PARAS_MARKED);
    click(gvCFG, ctl(kHYS));
    EXPECT_EQ(bg(kHYS), PARAS_UNMARKED);

    click(gvCFG, kSelect);  // off
    for (int k = 0; k < 32; ++k) EXPECT_EQ(bg(k), PARAS_UNMARKED) << Paras_info(k)->name;
    EXPECT_EQ(value(gvCFG, kTick[2]), 0);
    EXPECT_EQ(value(gvCFG, kTick[4]), 1);
    int visible = -1;
    GetCtrlAttribute(gvCFG, kTick[1], ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(label(gvCFG, kWrite), "Write to CH");
    // Outside select mode a click marks nothing.
    click(gvCFG, ctl(kSV));
    EXPECT_EQ(bg(kSV), PARAS_UNMARKED);

    gvLang = 1;
    click(gvCFG, kSelect);
    EXPECT_EQ(label(gvCFG, kWrite), "寫入選擇通道");
    gvLang = 2;
    click(gvCFG, kSelect);
    EXPECT_EQ(label(gvCFG, kWrite), "写入至通道");
}

TEST_F(WriteTest, WriteSelectWritesTheMarkedFieldsOnly) {
    fill_block(1, 1);
    read_channel(1);
    click(gvCFG, kSelect);
    click(gvCFG, ctl(kSV));
    click(gvCFG, ctl(kHYS));
    press_write();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
    EXPECT_EQ(writes(), (Writes{{0, 100}, {12, 112}}));
    const std::string section =
        "Write select: Ch1\naddr=0x00\tdata=100\nSV\naddr=0x0c\tdata=112\nHYS\n";
    EXPECT_EQ(wd_.read("W_Paras_Sel_list.txt"), section);
    press_write();  // appended
    EXPECT_EQ(wd_.read("W_Paras_Sel_list.txt"), section + section);
}

// Nothing marked, or only CTRL (which is never written this way): all 31, one line each.
TEST_F(WriteTest, WriteSelectWithNothingWritableMarkedWritesAll31) {
    for (bool ctrl_marked : {false, true}) {
        SCOPED_TRACE(ctrl_marked ? "CTRL marked" : "nothing marked");
        wd_.write("W_Paras_Sel_list.txt", "");
        fill_block(1, 0);
        read_channel(1);
        click(gvCFG, kSelect);
        if (ctrl_marked) click(gvCFG, ctl(kCTRL));
        press_write();
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
        EXPECT_EQ(writes(), all_of(1));
        std::string list = "Write select: Ch1\n";
        for (int k = 0; k < 32; ++k)
            if (k != kCTRL) list += line("addr=0x%02x\tdata=%d\t%s\n", k, module_->reg(k), k);
        EXPECT_EQ(wd_.read("W_Paras_Sel_list.txt"), list);
        click(gvCFG, kSelect);  // off again
    }
}

// Channels 1 and 3 ticked and channel 1 fails: channel 3 is still written, and the outcome is
// the failure, not the last channel's success.
TEST_F(WriteTest, WriteSelectGoesOnPastAFailedChannelAndReportsTheFailure) {
    fill_block(1, 1);
    fill_block(3, 1);
    read_channel(1);
    click(gvCFG, kSelect);
    click(gvCFG, kTick[3]);
    click(gvCFG, ctl(kSV));
    click(gvCFG, ctl(kHYS));
    SetCtrlVal(gvCFG, ctl(kSV), 25.3);
    silence({0});  // channel 1's SV register
    press_write();
    EXPECT_EQ(writes(), (Writes{{0, 253}, {64, 253}, {76, 112}}));
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write Error");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_RED);
    EXPECT_EQ(wd_.read("W_Paras_Sel_list.txt"),
              "Write select: Ch1\nWrite select: Ch3\naddr=0x40\tdata=253\nSV\n"
              "addr=0x4c\tdata=112\nHYS\n");
    EXPECT_EQ(wd_.read("W_Paras_Err.txt"), "gr = -1\naddr = 0x00\ndata = 0xfd\n");

    // The other way round: the last channel fails.
    silence({64});
    press_write();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write Error");
    silence({});
    press_write();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
}

TEST_F(WriteTest, WriteSelectWithNoChannelTickedWritesNothing) {
    click(gvCFG, kSelect);
    click(gvCFG, kTick[1]);  // untick the current channel
    ASSERT_EQ(value(gvCFG, kTick[1]), 0);
    press_write();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "No Select");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_RED);
    EXPECT_TRUE(writes().empty());
    gvLang = 2;
    click(gvCFG, kWrite);
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "写入中");
    tick_rw();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "没选择CH");
}

// A committed field is written alone on the next tick, logged whatever the outcome.
TEST_F(WriteTest, SingleWriteOnCommit) {
    gvChan = 2;
    SetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, 1);
    mark();
    type_in(gvCFG, ctl(kSOP), "-0.5");
    EXPECT_EQ(gvR_W_Paras, PARAS_WRITE_SINGLE);
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Writing");
    EXPECT_TRUE(writes().empty());
    tick_rw();
    EXPECT_EQ(writes(), (Writes{{32 + kSOP, 0xFFFB}}));
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
    EXPECT_EQ(wd_.read("W_S_Para.txt"), "addr=0x23\tdata=-5\n");
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 1);

    // CTRL is written by its own field.
    mark();
    type_in(gvCFG, ctl(kCTRL), "3");
    tick_rw();
    EXPECT_EQ(writes(), (Writes{{32 + kCTRL, 3}}));

    // Failed: the status says so, both records are written, the field keeps its value.
    gvLang = 1;
    silence({32 + kSOP});
    mark();
    type_in(gvCFG, ctl(kSOP), "-1.5");
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Writing");  // English in every language
    tick_rw();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "寫入錯誤");
    EXPECT_EQ(wd_.read("W_S_Para.txt"), "addr=0x23\tdata=-15\n");
    EXPECT_EQ(wd_.read("W_S_Para_Err.txt"), "gr = -1\naddr = 0x23\ndata = 0xfffffff1\n");
    EXPECT_FLOAT_EQ(field(kSOP), -1.5);
    silence({});
    type_in(gvCFG, ctl(kSOP), "2.5");
    tick_rw();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "寫入正確");
}

// A new DP re-precisions the ten fields, values unchanged, before DP itself goes out.
TEST_F(WriteTest, EditingDpTo2RePrecisionsTheTenFieldsFirst) {
    fill_block(1, 1);
    read_channel(1);
    SetCtrlVal(gvCFG, ctl(kSV), 25.3);
    mark();
    type_in(gvCFG, ctl(kDP), "2");
    tick_rw();
    EXPECT_EQ(writes(), (Writes{{kDP, 2}}));
    for (int k : kDpOffsets) EXPECT_EQ(precision(k), 2) << Paras_info(k)->name;
    EXPECT_FLOAT_EQ(field(kSV), 25.3);
    EXPECT_FLOAT_EQ(field(kHYS), 11.2);
    // The next write sends the new scale.
    mark();
    click(gvCFG, kWrite);
    tick_rw();
    ASSERT_GE(writes().size(), 1u);
    EXPECT_EQ(writes()[0], (std::pair<int, int>{0, 2530}));
}

// The fields hold no block read for the channel: after an opening whose version read went
// unanswered, and after a channel change whose read failed. They show as not loaded, Write to CH
// and Write select send nothing and say why; a field the user typed into is written on its
// own, Enter on an untouched one is refused too; a good read makes them real values again.
TEST_F(WriteTest, FieldsWithNoBlockReadShowNotLoadedAndAreNotWritten) {
    auto unread = [](int k) {
        int v = -1;
        GetCtrlAttribute(gvCFG, ctl(k), ATTR_NOT_LOADED, &v);
        return v;
    };
    auto shown = [](int k) {
        return qobject_cast<QAbstractSpinBox*>(UiControlObject(gvCFG, ctl(k)))->text();
    };
    auto choose = [&](int channel) {  // the channel selector, as a pick reaches it
        SetCtrlIndex(gvCFG, CFG_PAGE_CHAN, channel - 1);
        int result = 0;
        CallCtrlCallback(gvCFG, CFG_PAGE_CHAN, EVENT_COMMIT, 0, 0, &result);
        tick_rw();
    };
    fill_block(1, 1);
    fill_block(2, 1);
    for (const char* how : {"version read unanswered", "block read unanswered"}) {
        SCOPED_TRACE(how);
        silence({0x1F00});
        if (std::string(how) == "version read unanswered") {
            choose(2);
        } else {
            silence({});
            read_channel(1);
            silence({32});
            choose(2);  // the version answers, the block does not
        }
        ASSERT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read Error");
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(unread(k), 1) << Paras_info(k)->name;
            EXPECT_EQ(shown(k), "") << Paras_info(k)->name;
        }
        EXPECT_EQ(A11yText(UiControlObject(gvCFG, ctl(kSV)), QAccessible::Description),
                  "not loaded");

        press_write();
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "CH2 not read");
        EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_RED);
        EXPECT_TRUE(writes().empty());
        click(gvCFG, kSelect);  // select mode, channel 2 ticked
        click(gvCFG, ctl(kSV));
        press_write();
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "CH2 not read");
        EXPECT_TRUE(writes().empty());
        click(gvCFG, kSelect);  // off

        silence({});
        mark();
        type_in(gvCFG, ctl(kHYS), "");  // Enter, nothing typed
        tick_rw();
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "CH2 not read");
        type_in(gvCFG, ctl(kSV), "12.5");
        tick_rw();
        EXPECT_EQ(writes(), (Writes{{32 + kSV, 125}}));
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
        EXPECT_EQ(unread(kSV), 0);
        EXPECT_EQ(unread(kHYS), 1);
        press_write();
        EXPECT_TRUE(writes().empty());  // the block is still not read
    }

    read_channel(2);
    for (int k = 0; k < 32; ++k) EXPECT_EQ(unread(k), 0) << Paras_info(k)->name;
    EXPECT_EQ(shown(kHYS), "21.2");
    press_write();
    EXPECT_EQ(writes().size(), 31u);
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
}

// The last press before the tick wins.
TEST_F(WriteTest, ANewerPressReplacesThePendingOne) {
    fill_block(1, 1);
    read_channel(1);
    mark();
    click(gvCFG, kReadAll);
    click(gvCFG, kWrite);
    tick_rw();
    // No Read all: neither its version bytes nor the channel's DP were read (the reads there
    // are the undo snapshot's, of the block as a whole).
    const std::vector<int> r = reads();
    EXPECT_EQ(std::count(r.begin(), r.end(), 200) + std::count(r.begin(), r.end(), 18), 0);
    EXPECT_EQ(writes().size(), 31u);
}

// Write to CH keeps what the channel held in the undo history first; undo brings it back.
TEST_F(WriteTest, UndoAfterWriteToChBringsTheChannelBack) {
    fill_block(1, 1);
    read_channel(1);
    module_->setReg(REG_PARAS(1) + kSV, 123);
    module_->setReg(REG_PARAS(1) + kHYS, 45);
    Snapshot before;
    std::string why;
    ASSERT_EQ(Snapshot_read(SNAP_BIT(SNAP_CH1), nullptr, &before, &why), SNAP_OK) << why;
    press_write();
    ASSERT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
    ASSERT_NE(module_->reg(REG_PARAS(1) + kSV), 123);

    SnapRestoreReport rep;
    ASSERT_EQ(Snapshot_undo_last(SnapRestoreOptions(), &rep), SNAP_OK) << Snapshot_report_text(rep);
    EXPECT_NE(rep.history_path.find("write-to-CH"), std::string::npos) << rep.history_path;
    Snapshot after;
    ASSERT_EQ(Snapshot_read(SNAP_BIT(SNAP_CH1), nullptr, &after, &why), SNAP_OK) << why;
    int differ = -1;
    Snapshot_compare(before, after, SNAP_ALL, &differ);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(module_->reg(REG_PARAS(1) + kSV), 123);
}

}  // namespace
