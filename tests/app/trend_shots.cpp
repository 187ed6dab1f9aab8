// Renders the PV monitor's trend over a day of record files, as a technician reads it:
//   zkl-trend-shots OUTDIR RECORDDIR DAY
// RECORDDIR holds hourly record files (zkl-soak-pvm --keep-records makes a day of them), DAY is
// the day to show (yyyymmdd). The tool polls the simulated module while the trend shows that
// day as 24 h (pvm-history.png); a drag zooms it to ten minutes, clicks and the marker buttons
// put the markers and the cursor (pvm-history-zoom.png), and "Export CSV" writes the readings
// shown, whose first lines are printed. Run it under Xvfb (scripts/screenshots.sh).
#include <QApplication>
#include <QDateTime>
#include <QPixmap>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/main.h"
#include "model/shared.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "platform/widgets.h"
#include "platform/work_dirs.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace fs = std::filesystem;

namespace {

std::string gvLastPopup;

void run_for(double seconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        ProcessSystemEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool shoot(int panel, const std::string& file) {
    QWidget* w = UiPanelWidget(panel);
    const bool ok = w && w->grab().save(QString::fromStdString(file));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

void commit(int control) {
    int result = 0;
    CallCtrlCallback(gvZKL_PVM, control, EVENT_COMMIT, 0, 0, &result);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zkl-trend-shots OUTDIR RECORDDIR DAY\n");
        return 2;
    }
    const std::string out = fs::absolute(argv[1]).string();
    const fs::path records = fs::absolute(argv[2]);
    const int day = std::atoi(argv[3]);
    InitUserInterface(argc, argv);
    TestWorkdir wd;
    UiSetPopupHandler([](const std::string&, const std::string& m) { gvLastPopup = m; });

    auto module = std::make_shared<zklsim::Module>(zklsim::Config());
    const int sv[] = {850, 1200, 600, 400};
    for (int ch = 1; ch <= 4; ++ch) module->setReg(32 * (ch - 1), sv[ch - 1]);
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    wd.write("COM_Map.txt", "COM9=/sim\n");
    wd.write("Com_Stat_Used.txt", "9\n0\n0\n8\n1\n");
    if (Load_All_Panels() < 0) {
        std::fprintf(stderr, "%s\n", UiLastErrorText().c_str());
        return 1;
    }
    const std::string dir = PVM_Record_Dir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::copy(records, dir, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", records.c_str(), ec.message().c_str());
        return 1;
    }
    Commu_initial();
    DisplayPanel(gvCommu);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    if (!PanelIsVisible(gvZKL_PVM)) {
        std::fprintf(stderr, "the direct connection failed\n");
        return 1;
    }
    run_for(3.0);

    // The day as 24 h, chosen on the two rings as a user does.
    if (SetCtrlVal(gvZKL_PVM, PVM_TREND_DAY, day) < 0) {
        std::fprintf(stderr, "no records of %d in %s\n", day, records.c_str());
        return 1;
    }
    commit(PVM_TREND_DAY);
    SetCtrlVal(gvZKL_PVM, PVM_TREND_SPAN, 3);
    commit(PVM_TREND_SPAN);
    run_for(1.0);
    bool ok = shoot(gvZKL_PVM, out + "/pvm-history.png");

    // Ten minutes from 14:05 dragged out on the time axis; the module was plugged in afresh at
    // 14:10: marker A at the bottom of the dip, B once it is back up, the cursor between.
    auto* chart = qobject_cast<ZStripChart*>(UiControlObject(gvZKL_PVM, PVM_TREND));
    if (!chart) return 1;
    const QDate d(day / 10000, day / 100 % 100, day % 100);
    auto at = [&](int h, int m, int s = 0) {
        return QDateTime(d, QTime(h, m, s)).toMSecsSinceEpoch();
    };
    const int y = chart->plotRect().center().y();
    QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(chart->xAt(at(14, 5)), y));
    QTest::mouseMove(chart, QPoint(chart->xAt(at(14, 10)), y + 1));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(chart->xAt(at(14, 15)), y + 2));
    const struct {
        int second;
        int button;
    } clicks[] = {{3, PVM_TREND_MARK_A}, {33, PVM_TREND_MARK_B}, {15, 0}};
    for (const auto& c : clicks) {
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->xAt(at(14, 10, c.second)), y));
        if (c.button) commit(c.button);
    }
    run_for(0.5);
    std::printf("view %s .. %s\ncursor: %s\nmarkers: %s\n",
                QDateTime::fromMSecsSinceEpoch(chart->shownFromMs())
                    .toString("yyyy-MM-dd hh:mm:ss")
                    .toUtf8()
                    .constData(),
                QDateTime::fromMSecsSinceEpoch(chart->shownToMs())
                    .toString("hh:mm:ss")
                    .toUtf8()
                    .constData(),
                chart->cursorText().toUtf8().constData(), chart->markerText().toUtf8().constData());
    ok = shoot(gvZKL_PVM, out + "/pvm-history-zoom.png") && ok;

    // The export of what is shown, and the file read back.
    commit(PVM_TREND_EXPORT);
    std::printf("export: %s\n", gvLastPopup.c_str());
    const size_t nl = gvLastPopup.find('\n');
    std::ifstream csv(nl == std::string::npos ? "" : gvLastPopup.substr(nl + 1));
    std::string line;
    int lines = 0;
    while (std::getline(csv, line)) {
        if (lines < 4) std::printf("  %s\n", line.c_str());
        ++lines;
    }
    std::printf("  ... %d lines\n", lines);
    ok = ok && lines > 1;
    CloseCom(9);
    Rs232SetBackend(nullptr);
    return ok ? 0 : 1;
}
