// The live trend: one point per channel after every poll tick.
#include "model/shared.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"

// A channel not read this tick repeats its latest value, so each trace moves on every tick.
void PVM_Trend_Plot(void) {
    PlotStripChart(gvZKL_PVM, PVM_TREND, gvPV_last, 4);
}
