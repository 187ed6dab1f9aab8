// A restore's report in the user's language, from the device core's register-by-register
// record (the command-line companion prints the core's English lines).
#include <string>

#include "langs/langs_snap.h"
#include "model/snapshot.h"
#include "snap/ZKL_SNAP.h"

// Builds the report by appending pieces in a fixed order: a headline for the result code, the
// reason and undo path if there are any, the counts, then the registers concerned. No separator is
// put between the pieces, so line ends have to come from the language texts, except after the list
// of addresses not written.
std::string Snap_Report_Text(const SnapRestoreReport& rep, int lang) {
    // A group number outside 0..SNAP_GROUPS - 1 gives an empty name instead of reading some other
    // text of the table.
    auto group = [lang](int g) {
        return g >= 0 && g < SNAP_GROUPS ? Lang_snap(LANG_SN_GROUP_FIRST + g, lang) : "";
    };
    auto reg_text = [&](int g, int address, const std::string& name) {
        return group(g) + " " + std::to_string(address) + " " + name;
    };
    // Stays the headline for any failure code the switch does not name.
    int first = LANG_SN_REP_FAILED;
    switch (rep.result) {
        case SNAP_OK:
            first = LANG_SN_REP_OK;
            break;
        case SNAP_CANCELLED:
            first = LANG_SN_REP_CANCELLED;
            break;
        case SNAP_E_WRITE:
            first = LANG_SN_REP_WRITE;
            break;
        case SNAP_E_NOT_TAKEN:
            first = LANG_SN_REP_NOT_TAKEN;
            break;
        case SNAP_E_OTHER_MODULE:
            first = LANG_SN_REP_OTHER;
            break;
        default:
            break;
    }
    std::string out = Lang_snap(first, lang);
    if (!rep.why.empty()) out += Lang_snap(LANG_SN_REP_REASON, lang, {rep.why});
    if (!rep.history_path.empty()) out += Lang_snap(LANG_SN_REP_UNDO, lang, {rep.history_path});
    out += Lang_snap(LANG_SN_REP_WRITTEN, lang,
                     {std::to_string(rep.written.size()), std::to_string(rep.unchanged.size())});
    if (rep.has_failed)
        out += Lang_snap(LANG_SN_REP_FAILED_WRITE, lang,
                         {reg_text(rep.failed.group, rep.failed.address, rep.failed.name)});
    // The count comes first, then the bare addresses on the same line, such as " 40 41 42" after a
    // count of 3.
    if (!rep.not_written.empty()) {
        out += Lang_snap(LANG_SN_REP_NOT_WRITTEN, lang, {std::to_string(rep.not_written.size())});
        for (const SnapReg& r : rep.not_written) out += " " + std::to_string(r.address);
        out += "\n";
    }
    for (const SnapDiff& d : rep.not_taken)
        out += Lang_snap(LANG_SN_REP_DID_NOT_TAKE, lang,
                         {reg_text(d.group, d.address, d.name), d.shown_a, d.shown_b});
    return out;
}
