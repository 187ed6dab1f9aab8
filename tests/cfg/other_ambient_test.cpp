// "Temper_around.txt": written on a commit of the ambient field, read back when the panel opens,
// with "." as the decimal mark whatever the locale.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/other_fixture.h"

namespace {

class AmbientTest : public OtherTest {
  protected:
    void SetUp() override {
        OtherTest::SetUp();
        if (HasFatalFailure()) return;
        click(OTHER_TR_MODE);  // automatic mode shows the field
    }
};

TEST_F(AmbientTest, CommitWritesOneLineWithOneDecimal) {
    const std::pair<const char*, const char*> cases[] = {{"25.3", "25.3\n"},
                                                         {"5", "5.0\n"},
                                                         {"-3.5", "-3.5\n"},
                                                         {"0", "0.0\n"},
                                                         {"1000", "1000.0\n"}};
    for (auto [typed, line] : cases) {
        type(OTHER_AMBIENT, typed);
        EXPECT_EQ(wd_.read("Temper_around.txt"), line) << typed;
    }
    EXPECT_TRUE(module_->requests().empty());
}

TEST_F(AmbientTest, RestoreReadsANumberAndLeavesTheFieldOtherwise) {
    const std::pair<const char*, double> cases[] = {
        {"23.5\n", 23.5}, {"  +21.7 trailing", 21.7}, {"18", 18.0}, {"-4.25\n", -4.25}};
    for (auto [content, expected] : cases) {
        wd_.write("Temper_around.txt", content);
        EXPECT_GE(Restore_Temper_around(), 0) << content;
        EXPECT_NEAR(number(OTHER_AMBIENT), expected, 0.051) << content;
    }
    SetCtrlVal(gvOther, OTHER_AMBIENT, 30.0);
    for (const char* content : {"", "abc\n", "nan\n", "inf\n", "+-2\n"}) {
        wd_.write("Temper_around.txt", content);
        EXPECT_LT(Restore_Temper_around(), 0) << content;
        EXPECT_DOUBLE_EQ(number(OTHER_AMBIENT), 30.0) << content;
    }
    std::remove("Temper_around.txt");
    EXPECT_LT(Restore_Temper_around(), 0);
    EXPECT_DOUBLE_EQ(number(OTHER_AMBIENT), 30.0);
}

// Under a locale whose decimal mark is ",", the file still holds and reads "25.3". The locale
// is built for the test (localedef) when the system has none.
TEST_F(AmbientTest, TheDecimalMarkIsAPointInAnyLocale) {
    QTemporaryDir locales;
    const std::string path = locales.path().toStdString();
    const int built = QProcess::execute(
        "localedef", {"-i", "de_DE", "-f", "UTF-8", QString::fromStdString(path + "/de_DE.UTF-8")});
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    setenv("LOCPATH", path.c_str(), 1);
    const bool comma = built >= 0 && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 25.3);
    ASSERT_EQ(std::string(probe), "25,3");

    type(OTHER_AMBIENT, "25.3");
    const std::string saved = wd_.read("Temper_around.txt");
    wd_.write("Temper_around.txt", "23.5\n");
    const int restored = Restore_Temper_around();
    const double shown = number(OTHER_AMBIENT);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(saved, "25.3\n");
    EXPECT_GE(restored, 0);
    EXPECT_NEAR(shown, 23.5, 1e-9);
}

// A file that cannot be written (here a folder in its place, which stops root too): the field
// keeps its value and the status says so.
TEST_F(AmbientTest, AnUnwritableFileIsReported) {
    ASSERT_TRUE(QDir(QString::fromStdString(wd_.bin())).mkdir("Temper_around.txt"));
    type(OTHER_AMBIENT, "26.0");
    EXPECT_EQ(status(), "Cannot write Temper_around.txt");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_NEAR(number(OTHER_AMBIENT), 26.0, 1e-9);
}

}  // namespace
