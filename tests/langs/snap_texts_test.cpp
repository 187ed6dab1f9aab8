// The snapshot feature's texts: each language has its Big5 / GB2312 bytes and the same words
// to fill in; the groups' English names are the ones the files use.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "langs/langs_snap.h"
#include "model/snapshot.h"
#include "tests/langs/lang_fixture.h"

namespace {

std::multiset<std::string> blanks(const std::string& text) {
    static const std::regex kBlank("\\{[1-9]\\}");
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kBlank);
         it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

TEST(SnapTexts, EachHasItsEncodingsAndTheSameBlanksInEveryLanguage) {
    for (int m = 0; m < LANG_SN_COUNT; ++m) {
        const std::string en = Lang_snap_text(m, 0);
        SCOPED_TRACE(en);
        ASSERT_FALSE(en.empty());
        EXPECT_FALSE(Encode(Lang_snap_text(m, 1), "BIG5").empty());
        EXPECT_FALSE(Encode(Lang_snap_text(m, 2), "GB2312").empty());
        EXPECT_EQ(blanks(Lang_snap_text(m, 1)), blanks(en));
        EXPECT_EQ(blanks(Lang_snap_text(m, 2)), blanks(en));
    }
    for (int g = 0; g < SNAP_GROUPS; ++g)
        EXPECT_STREQ(Lang_snap_text(LANG_SN_GROUP_FIRST + g, 0), Snapshot_group_name(g));
    EXPECT_STREQ(Lang_snap_text(LANG_SN_COUNT, 1), "");
    EXPECT_STREQ(Lang_snap_text(LANG_SN_TITLE, 7), "Snapshot");
}

TEST(SnapTexts, BlanksTakeTheWordsInTheirOrder) {
    EXPECT_EQ(Lang_snap(LANG_SN_MODULE, 0, {"3", "12"}), "the module at address 3 on COM12");
    EXPECT_EQ(Lang_snap(LANG_SN_MODULE, 1, {"3", "12"}), "COM12 上位址 3 的模組");
    // Words are not read again for blanks, and a missing word leaves its blank.
    EXPECT_EQ(Lang_snap(LANG_SN_REP_REASON, 0, {"{1}"}), "Reason: {1}\n");
    EXPECT_EQ(Lang_snap(LANG_SN_MODULE, 0, {"3"}), "the module at address 3 on COM{2}");
}

}  // namespace
