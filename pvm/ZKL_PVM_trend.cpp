// The live trend: one point per channel after every poll tick, and a break in every trace
// wherever polling paused.
#include <cmath>

#include "model/shared.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"

namespace {

// From the end of one tick to the start of the next is the interval the tick set (0.75 s or
// 2.0 s); a tick starting much later follows a pause in polling (another panel, a stop).
const double kPauseSeconds = 5.0;

double gvTrendLastAt = NAN;  // ClockNow when the last point was plotted

}  // namespace

void PVM_Trend_Reset_State(void) {
    gvTrendLastAt = NAN;
}

void PVM_Trend_Break(void) {
    // A channel's latest value is stale after the break and must not be drawn again.
    for (double& v : gvPV_last) v = NAN;
    PlotStripChart(gvZKL_PVM, PVM_TREND, nullptr, 0);
    gvTrendLastAt = NAN;
}

void PVM_Trend_Tick_Start(void) {
    if (std::isfinite(gvTrendLastAt) && ClockNow() - gvTrendLastAt > kPauseSeconds)
        PVM_Trend_Break();
}

// A channel not read this tick repeats its latest value, so each trace moves on every tick.
void PVM_Trend_Plot(void) {
    PlotStripChart(gvZKL_PVM, PVM_TREND, gvPV_last, 4);
    gvTrendLastAt = ClockNow();
}
