// Numbers keep a "." whatever decimal mark the user's locale has: working files, record lines
// and what numeric controls show.
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdio>

#include "tests/platform_ui/ui_fixture.h"

namespace {

// Checks that numbers keep a decimal point under a comma-decimal locale, in two ways. One test
// finds such a locale, runs the probe program under it in a child process and reads what it
// printed. The other makes German the default QLocale around the panel fixture, then writes, reads
// and types numbers through the controls.
std::string Formatted() {
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", 25.3);
    return text;
}

// Environment of a comma-decimal locale: the installed de_DE.UTF-8, or one built into dir.
bool CommaLocaleEnvironment(const QString& dir, QProcessEnvironment* env) {
    // The first pass tries the installed locale, the second one compiled into dir. Either is
    // accepted only if this process then prints 25,3 with it.
    for (bool build : {false, true}) {
        // A negative result means localedef did not start or crashed. A positive exit code is let
        // through, since the formatting check below decides.
        if (build && QProcess::execute("localedef", {"-c", "-i", "de_DE", "-f", "UTF-8",
                                                     dir + "/de_DE.UTF-8"}) < 0)
            return false;
        if (build) env->insert("LOCPATH", dir);
        env->insert("LC_ALL", "de_DE.UTF-8");
        env->insert("LANG", "de_DE.UTF-8");
        if (build) setenv("LOCPATH", dir.toLocal8Bit().constData(), 1);
        const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") && Formatted() == "25,3";
        // The C locale is put back before returning because later tests share this process; the
        // child gets its settings through env.
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        if (comma) return true;
    }
    return false;
}

}  // namespace

TEST(UiLocale, PrintfKeepsAPointAfterStartUnderACommaLocale) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!CommaLocaleEnvironment(dir.path(), &env))
        GTEST_SKIP() << "no comma-decimal locale here and localedef cannot build one";
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(UI_LOCALE_PROBE, {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.readAllStandardOutput().trimmed().toStdString(), "25.3");
}

class UiCommaLocaleTest : public UiPanelTest {
  protected:
    // The German default is set before the base set-up, so whatever that creates starts under it.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        UiPanelTest::SetUp();
    }
    void TearDown() override {
        UiPanelTest::TearDown();
        QLocale::setDefault(saved);
    }
    // Copies the default locale when the fixture is constructed, which is before SetUp replaces
    // it.
    QLocale saved;
};

TEST_F(UiCommaLocaleTest, NumericControlsShowAndTakeAPoint) {
    ASSERT_EQ(QLocale().decimalPoint(), ",");  // the fixture's locale is in force
    SetCtrlVal(panel, kSv, 25.3);
    EXPECT_EQ(W(kSv)->findChild<QLineEdit*>()->text(), "25.3");
    SetCtrlVal(panel, kCount, 12345);
    EXPECT_EQ(W(kCount)->findChild<QLineEdit*>()->text(), "12345");
    auto* table = static_cast<QTableWidget*>(W(kTable));  // a table cell as it is drawn
    SetTableCellVal(panel, kTable, MakePoint(1, 1), 2.5);
    auto* delegate = static_cast<QStyledItemDelegate*>(table->itemDelegate());
    // QStyledItemDelegate normally formats a double by the locale passed in, which would give 2,5
    // here.
    EXPECT_EQ(delegate->displayText(table->item(0, 0)->data(Qt::DisplayRole), table->locale()),
              "2.5");
    Show();
    W(kSv)->setFocus();
    static_cast<QAbstractSpinBox*>(W(kSv))->selectAll();
    QTest::keyClicks(W(kSv), "7.5");
    QTest::keyClick(W(kSv), Qt::Key_Return);
    double d = 0;
    GetCtrlVal(panel, kSv, &d);
    EXPECT_DOUBLE_EQ(d, 7.5);
}
