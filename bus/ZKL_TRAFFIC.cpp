// The traffic view: each transaction on the line as one line (time, bytes out and in, what it
// means, its result), kept while the window is open. The link's tap is set only then.
#include <cstdio>
#include <deque>
#include <string>

#include "bus/ZKL_BUS.h"
#include "bus/ZKL_BUS_panel.h"
#include "modbus/Modbus.h"
#include "model/traffic_text.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"

// Turns each exchange the link reports into a line of text, stores it in a bounded queue and
// appends it to the list control when pause and filter allow. The queue is the source: resuming,
// changing the filter or reopening rebuilds the list from it, and copy and save take their text
// from it too. Opening loads the panel on first use and then sets the tap; closing clears the tap
// but only hides the panel, so queue, pause and filter last until the reset.
int gvZKL_TRAFFIC = 0;

namespace {

constexpr size_t kKept = 5000;

struct Entry {
    int slave;
    std::string line;
};
std::deque<Entry> gvTraffic;
int gvTraffic_Paused = 0;
int gvTraffic_Slave = 0;  // 0: all

bool shown(const Entry& e) {
    return gvTraffic_Slave == 0 || e.slave == gvTraffic_Slave;
}

void refill(void) {
    ClearListCtrl(gvZKL_TRAFFIC, TRAFFIC_LIST);
    for (const Entry& e : gvTraffic)
        if (shown(e)) InsertListItem(gvZKL_TRAFFIC, TRAFFIC_LIST, -1, e.line.c_str(), e.slave);
}

void on_exchange(const Mobus_Exchange& x) {
    // The slave is the first byte sent, so a request starting with 0x05 belongs to slave 5. With
    // nothing sent it is 0, and such a line shows only while the filter is 0.
    Entry e{x.tx && x.tx_length > 0 ? x.tx[0] : 0, Traffic_Line(x)};
    gvTraffic.push_back(e);
    if (gvTraffic.size() > kKept) gvTraffic.pop_front();
    // The entry is stored before this return, so a line held back by pause or filter still appears
    // at a later refill.
    if (gvTraffic_Paused || gvZKL_TRAFFIC <= 0 || !shown(e)) return;
    InsertListItem(gvZKL_TRAFFIC, TRAFFIC_LIST, -1, e.line.c_str(), e.slave);
    int count = 0;
    GetNumListItems(gvZKL_TRAFFIC, TRAFFIC_LIST, &count);
    // The list is trimmed from its oldest end like the queue: at 5001 lines, one is deleted at
    // index 0.
    if (count > static_cast<int>(kKept))
        DeleteListItem(gvZKL_TRAFFIC, TRAFFIC_LIST, 0, count - static_cast<int>(kKept));
}

std::string shown_text(void) {
    std::string text;
    for (const Entry& e : gvTraffic)
        if (shown(e)) text += e.line + "\n";
    return text;
}

}  // namespace

void Traffic_Reset_State(void) {
    // The tap goes first, so no exchange reports to a panel being discarded.
    Mobus_Set_Traffic_Tap(nullptr);
    if (gvZKL_TRAFFIC > 0) DiscardPanel(gvZKL_TRAFFIC);
    gvZKL_TRAFFIC = 0;
    gvTraffic.clear();
    gvTraffic_Paused = 0;
    gvTraffic_Slave = 0;
}

size_t Traffic_Count(void) {
    return gvTraffic.size();
}

int Traffic_Open(void) {
    if (gvZKL_TRAFFIC <= 0) {
        const int handle = LoadPanel(0, Program_File_Path("ui/ZKL_TRAFFIC.uir").c_str(), 1);
        // The handle stays 0 and the tap unset, so the next opening tries the load again.
        if (handle < 0) {
            MessagePopup("Traffic", ("Cannot load the panel: " + UiLastErrorText()).c_str());
            return handle;
        }
        gvZKL_TRAFFIC = handle;
    }
    refill();
    Mobus_Set_Traffic_Tap(on_exchange);
    DisplayPanel(gvZKL_TRAFFIC);
    return 0;
}

void Traffic_Close(void) {
    Mobus_Set_Traffic_Tap(nullptr);
    if (gvZKL_TRAFFIC > 0) HidePanel(gvZKL_TRAFFIC);
}

int Bus_Traffic_F(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) Traffic_Open();
    return 0;
}

int Traffic_Pause_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(panel, control, &gvTraffic_Paused);
    if (!gvTraffic_Paused) refill();  // what came meanwhile
    return 0;
}

int Traffic_Slave_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int slave = 0;
    GetCtrlVal(panel, control, &slave);
    // A number outside 0..247 falls back to all slaves: 300 becomes 0.
    gvTraffic_Slave = slave >= 0 && slave <= 247 ? slave : 0;
    refill();
    return 0;
}

int Traffic_Copy_F(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) SetClipboardText(shown_text().c_str());
    return 0;
}

int Traffic_Save_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int month = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
    GetSystemDate(&month, &day, &year);
    GetSystemTime(&h, &m, &s);
    char name[64];
    std::snprintf(name, sizeof name, "/ZKL_Traffic_%04d-%02d-%02d_%02d%02d%02d.txt", year, month,
                  day, h, m, s);
    const std::string path = Record_Dir_Path() + name;
    const std::string text = shown_text();
    std::FILE* f = std::fopen(path.c_str(), "w");
    const bool ok = f && std::fputs(text.c_str(), f) >= 0;
    // Buffered text may reach the disk only at the close, so a failed close counts as a failed
    // save even after a good fputs.
    if (f && std::fclose(f) != 0) {
        SetCtrlVal(gvZKL_TRAFFIC, TRAFFIC_NOTE, ("Cannot write " + path).c_str());
        return 0;
    }
    SetCtrlVal(gvZKL_TRAFFIC, TRAFFIC_NOTE, ((ok ? "Saved to " : "Cannot write ") + path).c_str());
    return 0;
}

int ZKL_TRAFFIC_F(int, int event, void*, int, int) {
    if (event == EVENT_CLOSE) Traffic_Close();
    return 0;
}
