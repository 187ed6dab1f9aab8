// The parameter register map: addresses per channel, kinds, mnemonics, decimals, and its
// agreement with the control registry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/Search_APIs.h"
#include "model/model.h"

namespace {

const std::set<int> kIntOffsets = {6, 13, 16, 17, 18, 22, 26};
const std::set<int> kIntControls = {14, 15, 16, 17, 28, 31, 44};
const std::set<int> kDpOffsets = {0, 1, 2, 12, 14, 15, 19, 20, 23, 24};

TEST(RegisterMap, AddressesFollowOffsetAndChannel) {
    struct Case {
        int control, channel, address;
    };
    for (const Case& k : {Case{38, 3, 64},    // SV of channel 3
                          Case{13, 4, 127},   // OPLL of channel 4
                          Case{38, 1, 0},     // SV of channel 1
                          Case{15, 2, 58},    // CTRL of channel 2 (0x3A)
                          Case{17, 3, 82},    // DP of channel 3
                          Case{44, 1, 6},     // RUN
                          Case{42, 4, 101}})  // HOP of channel 4
        EXPECT_EQ(Search_address_from_Ctrl(k.control, k.channel), k.address)
            << "control " << k.control << " channel " << k.channel;
}

// The register map and the registry name the same field for every offset: the control the
// registry gives for id 28 + k is the one whose address is offset k.
TEST(RegisterMap, AgreesWithTheRegistryForEveryOffsetAndChannel) {
    for (int k = 0; k < 32; ++k) {
        int is_int = -1;
        const int id = Search_Ctrl_idx_from_addr(k, &is_int);
        EXPECT_EQ(id, 28 + k);
        EXPECT_EQ(is_int, kIntOffsets.count(k) ? 1 : 0) << "offset " << k;
        int c[2];
        search_Handle_Ctrl(id, c);
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ(Search_address_from_Ctrl(c[1], ch), k + 32 * (ch - 1)) << "offset " << k;
        EXPECT_EQ(Search_type_from_Ctrl(c[1]), is_int) << "control " << c[1];
        EXPECT_EQ(Search_type_from_Ctrl(c[1]), kIntControls.count(c[1]) ? 1 : 0);
        const ParaInfo* p = Paras_info(k);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->control, c[1]);
    }
}

TEST(RegisterMap, MnemonicsInOffsetOrder) {
    std::string all;
    for (int id = 28; id <= 59; ++id) {
        std::string name;
        EXPECT_EQ(Ctrl_idx_search_Paras_name(id, &name), 0);
        all += name + " ";
    }
    EXPECT_EQ(all,
              "SV RAMP SSV SOP SOFT HOP RUN PB TI TD MR AR HYS TYPE SCAL SCAH CUT UNIT DP LOLT "
              "HILT FILT EROP SPOF PVOF PVSE CTRL OPCT OPCH OPCL OPHL OPLL ");
    for (int id : {27, 60, -1, 0, 116}) {
        std::string name = "kept";
        EXPECT_LT(Ctrl_idx_search_Paras_name(id, &name), 0);
        EXPECT_EQ(name, "kept") << "id " << id;
    }
}

TEST(RegisterMap, DecimalsPerParameter) {
    for (int k = 0; k < 32; ++k) {
        const ParaInfo* p = Paras_info(k);
        SCOPED_TRACE(p->name);
        if (kIntOffsets.count(k))
            EXPECT_EQ(p->decimals, 0);
        else if (kDpOffsets.count(k))
            EXPECT_EQ(p->decimals, PARAS_DECIMALS_DP);
        else if (k == 25)  // PVSE
            EXPECT_EQ(p->decimals, 4);
        else if (k == 4 || k == 8 || k == 9 || k == 27 || k == 28 || k == 29)  // SOFT TI TD OPC*
            EXPECT_EQ(p->decimals, 0);
        else
            EXPECT_EQ(p->decimals, 1);
    }
}

TEST(RegisterMap, InputsOutsideTheBlock) {
    int is_int = 7;
    EXPECT_LT(Search_Ctrl_idx_from_addr(32, &is_int), 0);
    EXPECT_EQ(is_int, 0);
    EXPECT_LT(Search_Ctrl_idx_from_addr(-1, &is_int), 0);
    EXPECT_EQ(Paras_info(32), nullptr);
    EXPECT_LT(Search_address_from_Ctrl(18, 1), 0);  // the Read all button
    EXPECT_EQ(Search_type_from_Ctrl(18), 0);
    EXPECT_EQ(Search_type_from_Ctrl(0), 0);
}

// The rows beyond the block give the addresses the module uses, per channel, alarm or group.
TEST(RegisterMap, OtherRegistersByItem) {
    struct Case {
        const char* name;
        int item, k, address;
    };
    for (const Case& c :
         {Case{"RANGE", 1, 0, 128}, Case{"RANGE", 3, 5, 145}, Case{"DO", 1, 0, 152},
          Case{"TR_OFFSET", 1, 0, 153}, Case{"ADDR", 1, 0, 155}, Case{"PV", 2, 0, 166},
          Case{"AUX", 4, 0, 187}, Case{"AD", 4, 0, 194}, Case{"SN_SHOWN", 3, 1, 205},
          Case{"TR", 1, 0, 206}, Case{"AL_CHANNEL", 2, 0, 213}, Case{"AL_VALUE3", 4, 0, 230},
          Case{"AL_SHARED", 1, 3, 234}, Case{"VERSION", 1, 0, 0x1F00}, Case{"CALI", 1, 0, 0x2003},
          Case{"CALI", 3, 7, 0x203A}, Case{"CALI", 4, 0, 0x2043}, Case{"OPLL", 4, 0, 127}}) {
        const RegInfo* r = Reg_find(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(Reg_address(r, c.item, c.k), c.address) << c.name << " " << c.item << " " << c.k;
    }
    const RegInfo* pv = Reg_info(ROW_PV);
    EXPECT_EQ(Reg_address(pv, 5, 0), -1);
    EXPECT_EQ(Reg_address(pv, 1, 1), -1);
    EXPECT_EQ(Reg_address(Reg_info(ROW_SN_SHOWN), 4, 0), -1);
    EXPECT_EQ(Reg_find("NOPE"), nullptr);
    EXPECT_EQ(Reg_info(REG_ROWS), nullptr);
    for (int row = 0; row < REG_ROWS; ++row)
        EXPECT_EQ(Reg_find(Reg_info(row)->name), Reg_info(row));
}

// What a field may take: a scaled row its signed (or unsigned) 16 bits over 10^d, an integer row
// its raw range.
TEST(RegisterMap, ValueRanges) {
    struct Case {
        const char* name;
        int decimals;
        double lo, hi;
    };
    for (const Case& c :
         {Case{"SV", 1, -3276.8, 3276.7}, Case{"SV", 0, -32768, 32767},
          Case{"PVSE", 4, -3.2768, 3.2767}, Case{"TYPE", 0, 0, 65535}, Case{"ADDR", 0, 1, 247},
          Case{"AL_CHANNEL", 0, 0, 3}, Case{"TR_OFFSET", 1, -3276.8, 3276.7},
          Case{"RANGE", 2, -327.68, 327.67}, Case{"TR", 1, 0, 6553.5}}) {
        double lo = 0, hi = 0;
        Reg_value_range(Reg_find(c.name), c.decimals, &lo, &hi);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.name;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.name;
    }
    for (int k = 0; k < PARAS_COUNT; ++k) {
        const ParaInfo* p = Paras_info(k);
        EXPECT_EQ(p->is_signed, p->is_int ? 0 : 1) << p->name;
        EXPECT_EQ(p->access, REG_RW) << p->name;
    }
}

}  // namespace
