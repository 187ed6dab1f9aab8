// The snapshot feature's texts in English, Traditional and Simplified Chinese.
#include "langs/langs_API_DB.h"
#include "langs/langs_snap.h"

namespace {

// Rows are matched to the LANG_SN_ values by position alone, so a new text needs its enum value
// and its row at the same place. A row too many does not compile, but a missing one shifts the
// later texts and leaves null pointers at the end, which Lang_snap cannot turn into a string.
// Blocks such as the check boxes are reached by offset: LANG_SN_CHECK_FIRST + 4 is "Alarms".
// Translations may reorder the placeholders but must keep their numbers, and the line breaks and
// leading punctuation belong to the text, as some rows are pieces of a longer message.
const char* const kTexts[LANG_SN_COUNT][LANG_CODES] = {
    {"Snapshot", "快照", "快照"},
    {"the module at address {1} on COM{2}", "COM{2} 上位址 {1} 的模組", "COM{2} 上地址 {1} 的模块"},
    {"hardware 0x{1}, firmware 0x{2}", "硬體 0x{1}，韌體 0x{2}", "硬件 0x{1}，固件 0x{2}"},
    {"Cannot load the panel {1}:\n{2}", "無法載入面板 {1}：\n{2}", "无法加载面板 {1}：\n{2}"},
    {"{1} of {2} registers differ", "{2} 個暫存器中有 {1} 個不同", "{2} 个寄存器中有 {1} 个不同"},
    {"; the file is of {1}, the module of {2}", "；檔案為{1}，模組為{2}", "；文件为{1}，模块为{2}"},
    {"; the file is of {1}, the other file of {2}", "；檔案為{1}，另一檔案為{2}",
     "；文件为{1}，另一文件为{2}"},
    {"File: {1}  (saved {2})\nAgainst: {3}", "檔案：{1}（儲存於 {2}）\n比較對象：{3}",
     "文件：{1}（保存于 {2}）\n比较对象：{3}"},
    {"Reading the module", "讀取模組中", "读取模块中"},
    {"Restoring", "還原中", "还原中"},
    {"Undoing", "復原中", "撤销中"},
    {"Provisioning", "批次寫入中", "批量写入中"},
    {"Cancelled: the module was not read.", "已取消：未讀取模組。", "已取消：未读取模块。"},
    {"Cannot read {1}: {2}", "無法讀取{1}：{2}", "无法读取{1}：{2}"},
    {"Snapshot of another module", "其他模組的快照", "其他模块的快照"},
    {"The snapshot is of {1}.\nThe module is of {2}.\n\nRestore it all the same?",
     "快照為{1}。\n模組為{2}。\n\n仍要還原嗎？", "快照为{1}。\n模块为{2}。\n\n仍要还原吗？"},
    {"Tick the groups to restore first.", "請先勾選要還原的群組。", "请先勾选要还原的组。"},
    {"Restore", "還原", "还原"},
    {"Write {1} from {2} to {3}?", "將 {2} 的{1}寫入{3}？", "将 {2} 的{1}写入{3}？"},
    {"Module snapshots (*.zkls);;All files (*)", "模組快照 (*.zkls);;所有檔案 (*)",
     "模块快照 (*.zkls);;所有文件 (*)"},
    {"Not a snapshot this tool can use:\n{1}", "不是本工具可用的快照：\n{1}",
     "不是本工具可用的快照：\n{1}"},
    {"Save snapshot", "儲存快照", "保存快照"},
    {"Saved {1} to\n{2}", "已將{1}儲存至\n{2}", "已将{1}保存至\n{2}"},
    {"Cancelled: no file was written.", "已取消：未寫入檔案。", "已取消：未写入文件。"},
    {"Not saved: {1}\nNo file was written.", "未儲存：{1}\n未寫入檔案。",
     "未保存：{1}\n未写入文件。"},
    {"Compare and restore: snapshot", "比較與還原：快照", "比较与还原：快照"},
    {"Compare: first snapshot", "比較：第一個快照", "比较：第一个快照"},
    {"Compare: second snapshot", "比較：第二個快照", "比较：第二个快照"},
    {"Undo", "復原", "撤销"},
    {"There is no write to undo.", "沒有可復原的寫入。", "没有可撤销的写入。"},
    {"The undo snapshot cannot be used:\n{1}", "無法使用復原快照：\n{1}",
     "无法使用撤销快照：\n{1}"},
    {"Undo last write", "復原上次寫入", "撤销上次写入"},
    {"Put back the values {1} held on {2} ({3})?", "將{1}恢復為 {2} 時的數值（{3}）？",
     "将{1}恢复为 {2} 时的数值（{3}）？"},
    {"Provision batch", "批次寫入多個模組", "批量写入多个模块"},
    {"Provision batch: snapshot", "批次寫入：快照", "批量写入：快照"},
    {"Provision batch: result lines", "批次寫入：結果記錄", "批量写入：结果记录"},
    {"CSV files (*.csv)", "CSV 檔案 (*.csv)", "CSV 文件 (*.csv)"},
    {"Connect module {1} to {2} and choose Yes to write {3} to it; No ends the batch.",
     "請連接第 {1} 個模組作為{2}，選「Yes」寫入 {3}；選「No」結束批次。",
     "请连接第 {1} 个模块作为{2}，选“Yes”写入 {3}；选“No”结束批量。"},
    {"The batch stops: {1}", "批次停止：{1}", "批量停止：{1}"},
    {"Module {1}: done\n\n", "模組 {1}：完成\n\n", "模块 {1}：完成\n\n"},
    {"Module {1}: FAILED: {2}\n\n", "模組 {1}：失敗：{2}\n\n", "模块 {1}：失败：{2}\n\n"},
    {"{1} modules, {2} failed; the lines are in {3}", "{1} 個模組，{2} 個失敗；記錄在 {3}",
     "{1} 个模块，{2} 个失败；记录在 {3}"},
    {"Restored: every chosen register reads back as in the snapshot.\n",
     "已還原：每個選定的暫存器讀回值皆與快照相同。\n",
     "已还原：每个选定的寄存器读回值均与快照相同。\n"},
    {"Cancelled: the restore stopped before all registers were written.\n",
     "已取消：還原在所有暫存器寫入前停止。\n", "已取消：还原在所有寄存器写入前停止。\n"},
    {"FAILED: a write failed and the restore stopped there.\n",
     "失敗：寫入失敗，還原在該處停止。\n", "失败：写入失败，还原在该处停止。\n"},
    {"FAILED: some registers did not take the snapshot's value.\n",
     "失敗：部分暫存器未接受快照的數值。\n", "失败：部分寄存器未接受快照的数值。\n"},
    {"Refused: the snapshot is of another module type.\n", "拒絕：快照屬於其他模組類型。\n",
     "拒绝：快照属于其他模块类型。\n"},
    {"FAILED.\n", "失敗。\n", "失败。\n"},
    {"Reason: {1}\n", "原因：{1}\n", "原因：{1}\n"},
    {"Undo snapshot: {1}\n", "復原快照：{1}\n", "撤销快照：{1}\n"},
    {"Written: {1} registers; already as in the snapshot: {2}\n",
     "已寫入：{1} 個暫存器；原已與快照相同：{2}\n", "已写入：{1} 个寄存器；原已与快照相同：{2}\n"},
    {"Failed write: {1}\n", "寫入失敗：{1}\n", "写入失败：{1}\n"},
    {"Not written ({1}):", "未寫入（{1}）：", "未写入（{1}）："},
    {"Did not take: {1}: wrote {2}, reads {3}\n", "未接受：{1}：寫入 {2}，讀回 {3}\n",
     "未接受：{1}：写入 {2}，读回 {3}\n"},
    {"Initialise parameters", "初始化參數", "初始化参数"},
    {"Initialise the parameters of {1}?\n\nThis is the factory reset of its settings. What it "
     "holds now is saved first, so that Snapshot / Undo last write can put it back.",
     "要初始化{1}的參數嗎？\n\n這會將其設定恢復為出廠值。目前的數值會先儲存，可用「快照 / "
     "復原上次寫入」還原。",
     "要初始化{1}的参数吗？\n\n这会将其设置恢复为出厂值。当前的数值会先保存，可用“快照 / "
     "撤销上次写入”恢复。"},
    {"Saving the module's settings for an undo", "儲存模組設定以供復原", "保存模块设置以供撤销"},
    {"No undo snapshot could be saved ({1}).\n\nInitialise the parameters all the same, with no "
     "way back?",
     "無法儲存復原快照（{1}）。\n\n仍要初始化參數嗎？此操作將無法復原。",
     "无法保存撤销快照（{1}）。\n\n仍要初始化参数吗？此操作将无法撤销。"},
    {"ZKL Configuration - Snapshot", "ZKL Configuration - 快照", "ZKL Configuration - 快照"},
    {"Differences only", "僅顯示差異", "仅显示差异"},
    {"Compare again", "重新比較", "重新比较"},
    {"Restore ticked groups", "還原勾選的群組", "还原勾选的组"},
    {"Close", "關閉", "关闭"},
    {"Restore", "還原", "还原"},
    {"CH1 parameters", "CH1 參數", "CH1 参数"},
    {"CH2 parameters", "CH2 參數", "CH2 参数"},
    {"CH3 parameters", "CH3 參數", "CH3 参数"},
    {"CH4 parameters", "CH4 參數", "CH4 参数"},
    {"Alarms", "警報", "报警"},
    {"Ranges", "範圍", "范围"},
    {"Tr offset and options", "Tr 偏移與選項", "Tr 偏移与选项"},
    {"Line setting and address (last)", "線路設定與位址（最後）", "线路设置与地址（最后）"},
    {"Group", "群組", "组"},
    {"Name", "名稱", "名称"},
    {"Register", "暫存器", "寄存器"},
    {"File", "檔案", "文件"},
    {"Module", "模組", "模块"},
    {"Other file", "另一檔案", "另一文件"},
    {"Snapshot", "快照", "快照"},
    {"Save snapshot...", "儲存快照...", "保存快照..."},
    {"Compare and restore...", "比較與還原...", "比较与还原..."},
    {"Compare two snapshots...", "比較兩個快照...", "比较两个快照..."},
    {"Undo last write", "復原上次寫入", "撤销上次写入"},
    {"Provision batch...", "批次寫入多個模組...", "批量写入多个模块..."},
    {"ch1", "CH1", "CH1"},
    {"ch2", "CH2", "CH2"},
    {"ch3", "CH3", "CH3"},
    {"ch4", "CH4", "CH4"},
    {"alarms", "警報", "报警"},
    {"ranges", "範圍", "范围"},
    {"options", "選項", "选项"},
    {"line", "線路", "线路"},
    {"identity", "識別", "识别"},
};

}  // namespace

// The pointer refers to a string literal, so it stays valid for the whole run and the caller must
// not free or change it. Placeholders are still in the text; Lang_snap fills them.
const char* Lang_snap_text(int meaning, int lang) {
    // Checked before the language, so an unknown meaning gives an empty text in any language.
    // LANG_SN_COUNT itself is already out of range, being the number of rows.
    if (meaning < 0 || meaning >= LANG_SN_COUNT) return "";
    // An unknown language falls back to column 0, English, so the caller gets a readable text
    // rather than none.
    if (lang < 0 || lang >= LANG_CODES) lang = 0;
    return kTexts[meaning][lang];
}

// Makes one pass over the text and builds the result in a new string. For example "{1} of {2}
// registers differ" with the words "3" and "120" gives "3 of 120 registers differ". The Chinese
// rows name {2} first and still come out right, because each word is picked by its number and not
// by its place in the sentence.
std::string Lang_snap(int meaning, int lang, std::initializer_list<std::string> words) {
    const std::string text = Lang_snap_text(meaning, lang);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // n is the index of the word wanted, or words.size() when no placeholder starts here. The
        // length test comes first so that a brace near the end never reads past the text. The
        // digit counts from 1 and the index from 0, so "{2}" gives 1. For "{0}" the subtraction
        // gives -1, which becomes a huge size_t and so fails the range test below.
        const size_t n = i + 2 < text.size() && text[i] == '{' && text[i + 2] == '}'
                             ? static_cast<size_t>(text[i + 1] - '1')
                             : words.size();
        // Also covers a placeholder with no word given: "{3}" with two words gives n = 2, which is
        // not below 2, so it is copied as it stands instead of reading past the list.
        if (n < words.size()) {
            // The word goes straight to the output and is not scanned again, so a path that itself
            // contains "{1}" is kept unchanged.
            out += *(words.begin() + n);
            // Together with the loop's own step this passes the three characters of the
            // placeholder.
            i += 2;
        } else {
            // Copies a single byte, which keeps the Chinese texts whole: in UTF-8 no byte of a
            // multi-byte character equals a brace, so such a character is never split by a
            // replacement.
            out += text[i];
        }
    }
    return out;
}
