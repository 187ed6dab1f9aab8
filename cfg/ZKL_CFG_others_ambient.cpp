// "Temper_around.txt": the ambient temperature kept across sessions, "." as the decimal mark
// whatever the locale (to_chars and from_chars never consult it).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/ui.h"

namespace {

const char kFile[] = "Temper_around.txt";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// As "%02.1f\n" gives it in the C locale: one decimal, at least two characters (never fewer,
// with one decimal), then the newline.
void Format_Temper_around(double value, char* text, int size) {
    if (size < 2) {
        if (size == 1) text[0] = '\0';
        return;
    }
    auto [end, ec] = std::to_chars(text, text + size - 2, value, std::chars_format::fixed, 1);
    if (ec != std::errc()) end = text;
    *end++ = '\n';
    *end = '\0';
}

// As "%f" reads it: blanks, an optional sign and a number; the rest of the text is not looked at.
bool Parse_Temper_around(const char* text, double* value) {
    while (is_blank(*text)) ++text;
    const bool plus = *text == '+';
    if (plus) ++text;
    if (plus && *text == '-') return false;
    const char* end = text;
    while (*end) ++end;
    double v = 0;
    auto [stop, ec] = std::from_chars(text, end, v, std::chars_format::general);
    if (ec != std::errc() || stop == text || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

int Save_Temper_around(double value) {
    char text[64];
    Format_Temper_around(value, text, sizeof text);
    return Write_Work_File(kFile, text, nullptr);
}

int Restore_Temper_around(void) {
    std::FILE* f = std::fopen(Work_File_Path(kFile).c_str(), "r");
    if (!f) return -1;
    char text[128];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    double value = 0;
    if (!Parse_Temper_around(text, &value)) return -1;
    SetCtrlVal(gvOther, OTHER_AMBIENT, value);
    return 0;
}
