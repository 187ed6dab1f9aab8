// The Snapshot menu of both menu bars: save, compare and restore, compare two files, undo.
#include <QDateTime>
#include <string>

#include "langs/langs_snap.h"
#include "modbus/Modbus.h"
#include "model/language.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"
#include "snap/ZKL_SNAP.h"
#include "snap/ZKL_SNAP_internal.h"
#include "snap/ZKL_SNAP_panel.h"

namespace {

// Carries out the Snapshot menu's commands, each a chain of dialogs that ends early when a step is
// cancelled or fails. Files are first read into local snapshots; the two comparing commands copy
// them into the page's gvSnap globals once the window is loaded, and Snap_Show then presents
// those. Saving, undoing and batch provisioning set none of these globals here and run the device
// core's call under Snap_Progress_Run.
std::string default_name(void) {
    return "module-" + std::to_string(gvID) + "-" +
           QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString() + ".zkls";
}

const char* text(int meaning) {
    return Lang_snap_text(meaning, gvLang);
}

// Gives 1 with *s read, 0 when the user picks no file, and -1 when the file cannot be read, after
// saying why. The callers go on only with 1, so they need no message of their own.
int open_file(int title, Snapshot* s, std::string* path) {
    if (FileSelectPopup(text(title), "", text(LANG_SN_FILTER), 0, path) != 1) return 0;
    std::string why;
    if (Snapshot_read_file(*path, s, &why) < 0) {
        Snap_Message(LANG_SN_NOT_SNAPSHOT, {why});
        return -1;
    }
    return 1;
}

}  // namespace

void Snap_register_callbacks(void) {
    RegisterMenuCallback("Snap_Save_F", Snap_Save_F);
    RegisterMenuCallback("Snap_Open_F", Snap_Open_F);
    RegisterMenuCallback("Snap_Two_F", Snap_Two_F);
    RegisterMenuCallback("Snap_Undo_F", Snap_Undo_F);
    RegisterMenuCallback("Snap_Batch_F", Snap_Batch_F);
    RegisterPanelCallback("Snap_Panel_F", Snap_Panel_F);
    RegisterCtrlCallback("Snap_Diff_Only_F", Snap_Diff_Only_F);
    RegisterCtrlCallback("Snap_Compare_F", Snap_Compare_F);
    RegisterCtrlCallback("Snap_Restore_F", Snap_Restore_F);
    RegisterCtrlCallback("Snap_Close_F", Snap_Close_F);
}

void Snap_Language(int code) {
    if (code < 0 || code > 2) return;
    // Item k has menu number SNAP_MENU + k and text LANG_SN_MENU_FIRST + k, so texts and numbers
    // must stay in the same order: k = 0 is the menu's own title, k = 5 is item 25, the batch.
    for (int bar : {gvMenu_PVM, gvMenu_CFG})
        for (int k = 0; k < SNAP_MENU_ITEMS; ++k)
            SetMenuBarAttribute(bar, SNAP_MENU + k, k == 0 ? ATTR_MENU_NAME : ATTR_ITEM_NAME,
                                Lang_snap_text(LANG_SN_MENU_FIRST + k, code));
    Snap_Window_Language(code);
}

void Snap_Save_F(int, int, void*, int) {
    std::string path = default_name();
    if (FileSelectPopup(text(LANG_SN_SAVE_TITLE), path.c_str(), text(LANG_SN_FILTER), 1, &path) !=
        1)
        return;
    std::string why;
    // The result comes back through Snap_Progress_Run, the reason through why by reference; a
    // cancelled save gets a message of its own without a reason.
    const int r = Snap_Progress_Run(LANG_SN_READING, [&](const SnapProgress& p) {
        return Snapshot_save(path, SNAP_ALL, p, &why);
    });
    if (r == SNAP_OK)
        Snap_Message(LANG_SN_SAVED, {Snap_Module_Text(gvLang), path});
    else if (r == SNAP_CANCELLED)
        Snap_Message(LANG_SN_SAVE_CANCELLED);
    else
        Snap_Message(LANG_SN_NOT_SAVED, {why});
}

void Snap_Open_F(int, int, void*, int) {
    Snapshot s;
    std::string path;
    if (open_file(LANG_SN_OPEN_TITLE, &s, &path) != 1) return;
    if (Snap_Open_Window() < 0) return;
    gvSnap_File = s;
    gvSnap_Path = path;
    gvSnap_Have_File = true;
    // A path left by an earlier two-file comparison would otherwise stand beside the module's
    // values.
    gvSnap_Other_Path.clear();
    // After a failed read the other side becomes an empty snapshot, not the one of an earlier
    // comparison; the window still opens.
    if (Snap_Read_Module() != SNAP_OK) gvSnap_Other = Snapshot();
    Snap_Show();
}

void Snap_Two_F(int, int, void*, int) {
    Snapshot a, b;
    std::string pa, pb;
    if (open_file(LANG_SN_FIRST_TITLE, &a, &pa) != 1) return;
    // Both files are in locals before a global changes, so cancelling the second choice keeps the
    // comparison already held.
    if (open_file(LANG_SN_SECOND_TITLE, &b, &pb) != 1) return;
    if (Snap_Open_Window() < 0) return;
    gvSnap_File = a;
    gvSnap_Path = pa;
    gvSnap_Other = b;
    gvSnap_Other_Path = pb;
    gvSnap_Have_File = true;
    Snap_Show();
}

void Snap_Undo_F(int, int, void*, int) {
    const std::string last = Snapshot_history_last();
    if (last.empty()) {
        MessagePopup(text(LANG_SN_UNDO_TITLE), text(LANG_SN_NO_UNDO));
        return;
    }
    Snapshot s;
    std::string why;
    // Read here to refuse an unusable file before asking and to show its saved time in the
    // question; Snapshot_undo_last is given no path.
    if (Snapshot_read_file(last, &s, &why) < 0) {
        MessagePopup(text(LANG_SN_UNDO_TITLE),
                     Lang_snap(LANG_SN_UNDO_UNUSABLE, gvLang, {why}).c_str());
        return;
    }
    const std::string question =
        Lang_snap(LANG_SN_UNDO_QUESTION, gvLang, {Snap_Module_Text(gvLang), s.saved, last});
    if (ConfirmPopup(text(LANG_SN_UNDO_LAST_TITLE), question.c_str()) != 1) return;
    SnapRestoreOptions o;
    SnapRestoreReport rep;
    const int r = Snap_Progress_Run(LANG_SN_UNDOING, [&](const SnapProgress& p) {
        // The progress callback exists only once Snap_Progress_Run calls the work, so it enters
        // the options here.
        o.progress = p;
        return Snapshot_undo_last(o, &rep);
    });
    MessagePopup(text(LANG_SN_UNDO_TITLE), Snap_Report_Text(rep, gvLang).c_str());
    (void)r;
}

// One snapshot into one module after another on this port and address: the user connects the
// next module and says so; each result is a line of the CSV file.
void Snap_Batch_F(int, int, void*, int) {
    Snapshot file;
    std::string path;
    if (open_file(LANG_SN_BATCH_FILE, &file, &path) != 1) return;
    // "a/unit.zkls" suggests "a/unit-batch.csv"; a path without a dot is kept whole, since substr
    // takes npos as the full length.
    std::string csv = path.substr(0, path.rfind('.')) + "-batch.csv";
    if (FileSelectPopup(text(LANG_SN_BATCH_CSV), csv.c_str(), text(LANG_SN_CSV_FILTER), 1, &csv) !=
        1)
        return;
    int done = 0, failed = 0;
    std::string last;
    // Ends when the user declines the next module or the CSV file takes no more lines. The
    // previous module's result, in last, opens the next question.
    for (int n = 1;; ++n) {
        const std::string question =
            last + Lang_snap(LANG_SN_BATCH_NEXT, gvLang,
                             {std::to_string(n), Snap_Module_Text(gvLang), path});
        if (ConfirmPopup(text(LANG_SN_BATCH_TITLE), question.c_str()) != 1) break;
        SnapRestoreOptions o;
        o.mask = SNAP_SETTINGS;
        o.history = "provision";
        SnapRestoreReport rep;
        std::string line, why;
        const int r = Snap_Progress_Run(LANG_SN_PROVISIONING, [&](const SnapProgress& p) {
            o.progress = p;
            return Snapshot_batch_one(file, path, o, &rep, &line);
        });
        // The module has been handled by now, whatever r says, so its line is written in both
        // cases. If that fails the batch stops, and this module is in neither count.
        if (Snapshot_batch_append(csv, line, &why) < 0) {
            MessagePopup(text(LANG_SN_BATCH_TITLE),
                         Lang_snap(LANG_SN_BATCH_STOPS, gvLang, {why}).c_str());
            break;
        }
        ++done;
        // Any result but SNAP_OK counts as failed, a cancelled one too, and the loop goes on:
        // three modules with one failure end as done 3, failed 1.
        failed += r == SNAP_OK ? 0 : 1;
        last = r == SNAP_OK ? Lang_snap(LANG_SN_BATCH_DONE, gvLang, {std::to_string(n)})
                            : Lang_snap(LANG_SN_BATCH_FAILED, gvLang, {std::to_string(n), rep.why});
    }
    MessagePopup(
        text(LANG_SN_BATCH_TITLE),
        Lang_snap(LANG_SN_BATCH_END, gvLang, {std::to_string(done), std::to_string(failed), csv})
            .c_str());
}
