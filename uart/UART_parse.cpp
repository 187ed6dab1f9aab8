// Reading device lines: the COM number a friendly name carries and whether it names a Prolific
// adapter.
#include <cstring>

#include "uart/UART.h"

int find_COMx(const char* text) {
    if (!text) return 0;
    // States 0..3 wait for '(', 'C', 'O', 'M' in turn, skipping anything else; state 4 collects
    // digits up to ')'.
    static const char kOpening[] = "(COM";
    int state = 0;
    char digits[4] = {0};
    int count = 0;
    bool overlong = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (state < 4) {
            if (c == kOpening[state]) ++state;
            continue;
        }
        if (c == ')') {
            // More than three digits cannot name 1..256 without leading zeros: no port.
            if (overlong || count == 0) return 0;
            int n = 0;
            for (int i = 0; i < count; ++i) n = n * 10 + (digits[i] - '0');
            return (n >= 1 && n <= 256) ? n : 0;
        }
        if (c >= '0' && c <= '9') {
            if (count < 3)
                digits[count++] = c;
            else
                overlong = true;
        }
    }
    return 0;
}

int find_COMx_Prolific(const char* text) {
    if (!text) return 0;
    static const char kWord[] = "Prolific";
    const int length = static_cast<int>(std::strlen(kWord));
    int matched = 0;
    for (const char* p = text; *p; ++p) {
        // A mismatch restarts the count without retrying this character as a first letter.
        if (*p == kWord[matched]) {
            if (++matched == length) return 1;
        } else {
            matched = 0;
        }
    }
    return 0;
}
