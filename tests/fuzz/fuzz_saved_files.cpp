// The small files the tool reads back at start or before it writes: the language of the last
// session ("Lang_type.txt"), the ambient temperature ("Temper_around.txt") and the header check
// of the hour's PV record file, with any content. The first input byte picks the file; the
// panels are the real ones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Menu.h"
#include "app/main.h"
#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"
#include "pvm/ZKL_PVM.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The record file PV_Record writes at the fixed clock of this run.
const char kRecordName[] = "ZKL_PV_2027-01-03_14.txt";

void language(const std::string& content) {
    FuzzWrite("Lang_type.txt", content);
    gvLang = -1;
    Lang_initial();
    int code = 0;
    if (std::sscanf(content.c_str(), "%d", &code) != 1 || code < 0 || code > 2) code = 0;
    FUZZ_CHECK(gvLang == code);
}

void ambient(const std::string& content) {
    FuzzWrite("Temper_around.txt", content);
    SetCtrlVal(gvOther, OTHER_AMBIENT, 12.5);
    const int r = Restore_Temper_around();
    FUZZ_CHECK(r == 0 || r == -1);
    double shown = NAN;
    GetCtrlVal(gvOther, OTHER_AMBIENT, &shown);
    FUZZ_CHECK(std::isfinite(shown));
    double parsed = 0;
    const bool ok = Parse_Temper_around(content.substr(0, 127).c_str(), &parsed);
    FUZZ_CHECK(ok == (r == 0));
    if (!ok) {
        FUZZ_CHECK(shown == 12.5);
        return;
    }
    FUZZ_CHECK(std::isfinite(parsed));
    // What is saved reads back as the value to one decimal.
    char text[64];
    Format_Temper_around(parsed, text, sizeof text);
    double again = 0;
    if (std::fabs(parsed) < 1e15) {
        FUZZ_CHECK(Parse_Temper_around(text, &again));
        FUZZ_CHECK(std::fabs(again - parsed) <= 0.05 + 1e-9 * std::fabs(parsed));
    }
}

// The hour's file, whatever it held, gets its header once, keeps its lines and gains one.
void record_header(const std::string& content) {
    const std::string path = Record_Dir_Path() + "/" + kRecordName;
    FuzzWrite(path.c_str(), content);
    FUZZ_CHECK(PV_Record(1) == 1);
    const std::string header = "TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n";
    std::string before = content;
    if (content.compare(0, header.size(), header) != 0)
        before = header + (header.compare(0, content.size(), content) == 0 ? "" : content);
    const std::string now = FuzzRead(path.c_str());
    FUZZ_CHECK(now.size() > before.size() && now.compare(0, before.size(), before) == 0);
    const std::string line = now.substr(before.size());
    FUZZ_CHECK(line.rfind("14:15:16\t", 0) == 0);
    FUZZ_CHECK(line.size() > 4 && line.compare(line.size() - 4, 4, "OK\t\n") == 0);
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FuzzEnterScratchDir();
    InitUserInterface(*argc, *argv);
    UiSetPopupHandler([](const std::string&, const std::string&) {});
    ClockSetVirtual(true);
    UiSetFixedDateTime(2027, 1, 3, 14, 15, 16);
    if (Load_All_Panels() < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int which = in.byte() % 3;
    const std::string content = in.part(0);
    switch (which) {
        case 0:
            language(content);
            break;
        case 1:
            ambient(content);
            break;
        default:
            record_header(content);
            break;
    }
    return 0;
}
