// What kind of control each registry id must name, so that a panel file with a control of the
// wrong kind is caught when it loads, not at the first value the program puts into it.
#include "model/model.h"
#include "platform/ui.h"

namespace {

const int kNumeric = CTRL_KIND_NUMERIC | CTRL_KIND_NUMERIC_INDICATOR;
// Integer parameter and alarm fields may as well be rings: values go in and out the same way.
const int kField = CTRL_KIND_NUMERIC | CTRL_KIND_RING;

}  // namespace

int Registry_Ctrl_Kinds(int id) {
    if (id == 0) return CTRL_KIND_SWITCH;                        // PV read switch
    if (id >= 1 && id <= 4) return CTRL_KIND_STRING_INDICATOR;   // PV texts
    if (id >= 5 && id <= 8) return kNumeric;                     // auxiliary values
    if (id >= 9 && id <= 12) return CTRL_KIND_STRING_INDICATOR;  // channel status
    if (id >= 13 && id <= 16) return CTRL_KIND_BUTTON;           // "Config"
    if (id == 17 || id == 18) return kNumeric;                   // Tr, Tr offset
    if (id == 19) return CTRL_KIND_TIMER;                        // PV polling timer
    if (id >= 20 && id <= 27) return CTRL_KIND_LAMP;             // status, DO lamps
    if (id >= 28 && id <= 69) return kField;                     // parameters, alarms
    if (id >= 70 && id <= 74) return CTRL_KIND_BUTTON;           // read, write
    if (id >= 75 && id <= 79) return CTRL_KIND_SWITCH;           // select, ticks
    if (id >= 80 && id <= 85) return kNumeric;                   // references
    if (id >= 86 && id <= 89) return CTRL_KIND_SWITCH;           // channel boxes
    return 0;                                                    // menu entries
}
