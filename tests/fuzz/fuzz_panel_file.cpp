// A panel file of any content, through the panel loader: it loads or it is refused with a
// reason, and a loaded panel can be shown and discarded. The callbacks the real panels name are
// registered, so a file close to a real one gets as far as its controls.
#include <QCoreApplication>
#include <QEvent>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/main.h"
#include "platform/ui.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FuzzEnterScratchDir();
    InitUserInterface(*argc, *argv);
    UiSetPopupHandler([](const std::string&, const std::string&) {});
    if (Load_All_Panels() < 0) std::abort();  // registers every callback
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWrite("../ui/fuzz.uir", std::string(reinterpret_cast<const char*>(data), size));
    const int panel = LoadPanel(0, "../ui/fuzz.uir", 1);
    if (panel < 0) {
        FUZZ_CHECK(!UiLastErrorText().empty());
        return 0;
    }
    FUZZ_CHECK(panel > 0);
    FUZZ_CHECK(DisplayPanel(panel) >= 0);
    ProcessSystemEvents();
    FUZZ_CHECK(DiscardPanel(panel) >= 0);
    // The discarded panel goes now, not at the end of the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
