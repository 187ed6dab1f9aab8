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

}  // namespace
