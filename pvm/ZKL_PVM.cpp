// The PV monitor: its state, the menu commands of its panel and the registration of its
// callbacks.
#include "pvm/ZKL_PVM.h"

int gvChan = 1;    // channel the next poll tick reads (1..4); also the configuration channel
int gvlog_On = 0;  // 1 while completed polling cycles are recorded
