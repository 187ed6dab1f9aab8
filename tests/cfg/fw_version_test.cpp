// Read_FW_Version against the simulated module: the three version reads, the hardware check and
// the fields it fills.
#include <string>
#include <vector>

#include "app/main.h"
#include "cfg/ZKL_CFG.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "platform/ui.h"
#include "tests/cfg/cfg_fixture.h"
#include "uart/UART.h"

namespace {

class FwVersionTest : public CfgModuleTest {
  protected:
    void SetUp() override {
        CfgModuleTest::SetUp();
        if (HasFatalFailure()) return;
        module_->setReg(200, 0x1234);
        module_->setReg(203, 0xAB07);
        // Marks that show whether a field was touched.
        SetCtrlVal(gvZKL_CFG, CFG_FW, "fw");
        SetCtrlVal(gvCFG, CFG_PAGE_VER1, "v1");
        SetCtrlVal(gvCFG, CFG_PAGE_VER2, "v2");
    }
    std::vector<std::string> fields() const {
        return {text(gvZKL_CFG, CFG_FW), text(gvCFG, CFG_PAGE_VER1), text(gvCFG, CFG_PAGE_VER2)};
    }
    // Start registers of the requests the module heard, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const std::string& line : module_->requestLog()) out.push_back(line.substr(0, 17));
        return out;
    }
};

using Fields = std::vector<std::string>;

TEST_F(FwVersionTest, SupportedModuleShowsFirmwareAndVersionBytes) {
    module_->setReg(0x1F00, 0x150A);
    EXPECT_EQ(Read_FW_Version(), 1);
    EXPECT_EQ(fields(), (Fields{"0x0A", "0x34", "0x07"}));
    EXPECT_EQ(requests(), (Fields{"01 03 1F 00 00 01", "01 03 00 C8 00 01", "01 03 00 CB 00 01"}));

    // Only the low bytes count, upper-case hex with two digits.
    module_->setReg(0x1F00, 0x15FF);
    module_->setReg(200, 0xFF00);
    module_->setReg(203, 0x00C3);
    EXPECT_EQ(Read_FW_Version(), 1);
    EXPECT_EQ(fields(), (Fields{"0xFF", "0x00", "0xC3"}));
}

TEST_F(FwVersionTest, OtherHardwareIsRefusedWithoutShowingAnything) {
    for (int version : {0x140A, 0x000A, 0x1615, 0xFF15}) {
        SCOPED_TRACE(version);
        module_->setReg(0x1F00, static_cast<uint16_t>(version));
        const size_t before = module_->requestLog().size();
        EXPECT_EQ(Read_FW_Version(), -1);
        EXPECT_EQ(fields(), (Fields{"fw", "v1", "v2"}));
        EXPECT_EQ(module_->requestLog().size(), before + 1);  // no version bytes read
    }
}

// The failed transaction's own code comes back: -1 no answer, -2 bad CRC.
TEST_F(FwVersionTest, FailedReadGivesTheTransactionFailure) {
    module_->setReg(0x1F00, 0x150A);
    for (int crc : {0, 1}) {
        SCOPED_TRACE(crc ? "bad CRC" : "silent");
        zklsim::Faults f;
        (crc ? f.badCrc : f.drop) = -1;
        module_->setFaults(f);
        EXPECT_EQ(Read_FW_Version(), crc ? -2 : -1);
        EXPECT_EQ(fields(), (Fields{"fw", "v1", "v2"}));
    }
}

// A failure after the hardware check stops at that read: what was shown before stays.
TEST_F(FwVersionTest, FailedVersionByteReadStopsThere) {
    module_->setReg(0x1F00, 0x150A);
    silence({200});
    EXPECT_LT(Read_FW_Version(), 0);
    EXPECT_EQ(fields(), (Fields{"0x0A", "v1", "v2"}));

    silence({203});
    EXPECT_LT(Read_FW_Version(), 0);
    EXPECT_EQ(fields(), (Fields{"0x0A", "0x34", "v2"}));

    silence({});
    EXPECT_EQ(Read_FW_Version(), 1);
    EXPECT_EQ(fields(), (Fields{"0x0A", "0x34", "0x07"}));
}

// The version read answers to the slave address in gvID.
TEST_F(FwVersionTest, UsesTheCurrentSlaveAddress) {
    module_->setReg(0x1F00, 0x150A);
    gvID = 2;
    EXPECT_LT(Read_FW_Version(), 0);  // nobody at 2
    module_->setConfigLine(2, module_->lineCode());
    EXPECT_EQ(Read_FW_Version(), 1);
    EXPECT_EQ(module_->requestLog().back().substr(0, 2), "02");
}

}  // namespace
