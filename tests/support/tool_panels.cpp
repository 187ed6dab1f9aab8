/*
 * Loads the three panel files without their real callbacks, and discards them again. Each callback
 * name found in the files' XML is registered with a do-nothing function before any panel is
 * loaded. The handles go into shared globals, which the discard reads to find what is loaded and
 * then resets.
 */
#include "tests/support/tool_panels.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "model/shared.h"
#include "platform/ui.h"

namespace {

const char* const kPanelFiles[] = {"../ui/UART.uir", "../ui/ZKL_PVM.uir", "../ui/ZKL_CFG.uir"};

int inert_ctrl(int, int, int, void*, int, int) {
    return 0;
}
void inert_menu(int, int, void*, int) {}
int inert_panel(int, int, void*, int, int) {
    return 0;
}

// Every name a panel file gives as a callback, bound as a control, menu and panel callback.
void bind_inert_callbacks(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    static const std::regex kCallback(
        R"(<property name="callback"[^>]*>\s*<string>([^<]+)</string>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kCallback);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        // The pattern yields only a name, not the kind of callback, so each name is registered as
        // all three.
        RegisterCtrlCallback(name.c_str(), inert_ctrl);
        RegisterMenuCallback(name.c_str(), inert_menu);
        RegisterPanelCallback(name.c_str(), inert_panel);
    }
}

}  // namespace

void Discard_Tool_Panels(void) {
    // Zero or negative means not loaded, so this also cleans up after a load that failed partway.
    for (int panel : {gvZKL_CFG, gvZKL_PVM, gvCommu})
        if (panel > 0) DiscardPanel(panel);
    Reset_Shared_State();
}

int Load_Tool_Panels_Inert(void) {
    for (const char* path : kPanelFiles) bind_inert_callbacks(path);
    int* const handles[] = {&gvCommu, &gvZKL_PVM, &gvZKL_CFG};
    // Handles and kPanelFiles are paired by index, so both must keep the same order.
    for (int i = 0; i < 3; ++i)
        if ((*handles[i] = LoadPanel(0, kPanelFiles[i], 1)) < 0) return *handles[i];
    if ((gvMenu_PVM = GetPanelMenuBar(gvZKL_PVM)) < 0) return gvMenu_PVM;
    if ((gvMenu_CFG = GetPanelMenuBar(gvZKL_CFG)) < 0) return gvMenu_CFG;
    int* const pages[] = {&gvCFG, &gvAL, &gvOther, &gvCali};
    for (int i = 0; i < 4; ++i) {
        const int r = GetPanelHandleFromTabPage(gvZKL_CFG, 2, i, pages[i]);
        if (r < 0) return r;
    }
    return 0;
}
