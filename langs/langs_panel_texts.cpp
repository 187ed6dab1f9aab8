// The group titles, field labels, button and switch texts that the panels carry beyond the
// label tables, in the three languages. Labels and group boxes are numbered from 100 on their
// panel or page (ui/ZKL_PVM.uir, scripts/panels/gen_cfg_panel.py); buttons and switches keep
// the numbers the pages address them by. Channel names (CH1..), DO1.., S1.., PV, Tr and the
// parameter mnemonics are the module's own names and stay as they are.
#include "langs/langs_API_DB.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

const int kTitle = -1;  // control column of a row that is the panel's title

using R = LangPanelText;
const R kTexts[] = {
    // PV monitor.
    {&gvZKL_PVM, kTitle, ATTR_TITLE, {"ZKL PV Monitor", "ZKL PV監控", "ZKL PV监控"}},
    {&gvZKL_PVM, 100, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},  // one per channel
    {&gvZKL_PVM, 101, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},
    {&gvZKL_PVM, 102, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},
    {&gvZKL_PVM, 103, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},
    {&gvZKL_PVM, 104, ATTR_LABEL_TEXT, {"PV trend", "PV趨勢", "PV趋势"}},
    {&gvZKL_PVM, 105, ATTR_LABEL_TEXT, {"Aux", "輔助值", "辅助值"}},
    {&gvZKL_PVM, 106, ATTR_LABEL_TEXT, {"Aux", "輔助值", "辅助值"}},
    {&gvZKL_PVM, 107, ATTR_LABEL_TEXT, {"Aux", "輔助值", "辅助值"}},
    {&gvZKL_PVM, 108, ATTR_LABEL_TEXT, {"Aux", "輔助值", "辅助值"}},
    {&gvZKL_PVM, 109, ATTR_LABEL_TEXT, {"Tr offset", "Tr偏移量", "Tr偏移量"}},
    {&gvZKL_PVM, 110, ATTR_LABEL_TEXT, {"Day", "日期", "日期"}},
    {&gvZKL_PVM, 111, ATTR_LABEL_TEXT, {"Span", "時段", "时段"}},
    {&gvZKL_PVM, 44, ATTR_LABEL_TEXT, {"Pause", "暫停", "暂停"}},
    {&gvZKL_PVM, 45, ATTR_LABEL_TEXT, {"Reset view", "重設檢視", "重设视图"}},
    {&gvZKL_PVM, 46, ATTR_LABEL_TEXT, {"Marker A", "標記A", "标记A"}},
    {&gvZKL_PVM, 47, ATTR_LABEL_TEXT, {"Marker B", "標記B", "标记B"}},
    {&gvZKL_PVM, 48, ATTR_LABEL_TEXT, {"Export CSV", "匯出CSV", "导出CSV"}},

    // Configuration panel, the column beside the pages.
    {&gvZKL_CFG, kTitle, ATTR_TITLE, {"ZKL Configuration", "ZKL設定工具", "ZKL设定工具"}},
    {&gvZKL_CFG, 100, ATTR_LABEL_TEXT, {"PV reading", "讀取PV", "读取PV"}},
    {&gvZKL_CFG, 101, ATTR_LABEL_TEXT, {"Aux. value", "輔助值", "辅助值"}},
    {&gvZKL_CFG, 102, ATTR_LABEL_TEXT, {"Status bits", "狀態位元", "状态位"}},
    {&gvZKL_CFG, 103, ATTR_LABEL_TEXT, {"Digital outputs", "數位輸出", "数字输出"}},
    {&gvZKL_CFG, 49, ATTR_LABEL_TEXT, {"Set DO", "設定DO", "设定DO"}},
    {&gvZKL_CFG, 50, ATTR_LABEL_TEXT, {"Auto DO", "自動DO", "自动DO"}},
    {&gvZKL_CFG, 104, ATTR_LABEL_TEXT, {"Step (s)", "間隔 (秒)", "间隔 (秒)"}},
    {&gvZKL_CFG, 105, ATTR_LABEL_TEXT, {"Module", "模組", "模块"}},
    {&gvZKL_CFG, 106, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},
    {&gvZKL_CFG, 107, ATTR_LABEL_TEXT, {"Firmware", "韌體版本", "固件版本"}},

    // Parameters page.
    {&gvCFG, 100, ATTR_LABEL_TEXT, {"Channel", "通道", "通道"}},
    {&gvCFG, 101, ATTR_LABEL_TEXT, {"Set point and ramps", "設定值與斜率", "设定值与斜率"}},
    {&gvCFG, 102, ATTR_LABEL_TEXT, {"Limits", "限制值", "限制值"}},
    {&gvCFG, 103, ATTR_LABEL_TEXT, {"Control (PID)", "控制 (PID)", "控制 (PID)"}},
    {&gvCFG, 104, ATTR_LABEL_TEXT, {"Input and scaling", "輸入與刻度", "输入与刻度"}},
    {&gvCFG, 105, ATTR_LABEL_TEXT, {"Outputs and options", "輸出與選項", "输出与选项"}},
    {&gvCFG, 106, ATTR_LABEL_TEXT, {"Version", "版本", "版本"}},
    {&gvCFG, 107, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},

    // Alarm & Commu. page.
    {&gvAL, 100, ATTR_LABEL_TEXT, {"Alarm", "警報", "警报"}},
    {&gvAL, 30, ATTR_LABEL_TEXT, {"Alarm 1", "警報1", "警报1"}},
    {&gvAL, 31, ATTR_LABEL_TEXT, {"Alarm 2", "警報2", "警报2"}},
    {&gvAL, 32, ATTR_LABEL_TEXT, {"Alarm 3", "警報3", "警报3"}},
    {&gvAL, 33, ATTR_LABEL_TEXT, {"Alarm 4", "警報4", "警报4"}},
    {&gvAL, 101, ATTR_LABEL_TEXT, {"Alarm block", "警報參數", "警报参数"}},
    {&gvAL, 102, ATTR_LABEL_TEXT, {"Channel (0-3)", "通道 (0-3)", "通道 (0-3)"}},
    {&gvAL, 103, ATTR_LABEL_TEXT, {"Value 1", "數值1", "数值1"}},
    {&gvAL, 104, ATTR_LABEL_TEXT, {"Code 1", "代碼1", "代码1"}},
    {&gvAL, 105, ATTR_LABEL_TEXT, {"Value 2", "數值2", "数值2"}},
    {&gvAL, 106, ATTR_LABEL_TEXT, {"Code 2", "代碼2", "代码2"}},
    {&gvAL, 107, ATTR_LABEL_TEXT, {"Value 3", "數值3", "数值3"}},
    {&gvAL, 108, ATTR_LABEL_TEXT, {"All alarms", "全部警報", "全部警报"}},
    {&gvAL, 109, ATTR_LABEL_TEXT, {"Shared 1", "共用1", "共用1"}},
    {&gvAL, 110, ATTR_LABEL_TEXT, {"Shared 2", "共用2", "共用2"}},
    {&gvAL, 111, ATTR_LABEL_TEXT, {"Shared 3", "共用3", "共用3"}},
    {&gvAL, 112, ATTR_LABEL_TEXT, {"Shared 4", "共用4", "共用4"}},
    {&gvAL, 113, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},
    {&gvAL, 114, ATTR_LABEL_TEXT, {"Module communication", "模組通訊", "模块通讯"}},
    {&gvAL, 115, ATTR_LABEL_TEXT, {"Address", "位址", "地址"}},
    {&gvAL, 116, ATTR_LABEL_TEXT, {"Line setting", "通訊格式", "通讯格式"}},
    {&gvAL, 117, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},

    // Test & Setting page.
    {&gvOther, 100, ATTR_LABEL_TEXT, {"Output test", "輸出測試", "输出测试"}},
    {&gvOther, 3, ATTR_LABEL_TEXT, {"Auto test", "自動測試", "自动测试"}},
    {&gvOther, 101, ATTR_LABEL_TEXT, {"Interval (s)", "間隔 (秒)", "间隔 (秒)"}},
    {&gvOther, 102, ATTR_LABEL_TEXT, {"Parameters", "參數", "参数"}},
    {&gvOther, 40, ATTR_LABEL_TEXT, {"Initialise parameters", "參數初始化", "参数初始化"}},
    {&gvOther, 103, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},
    {&gvOther, 104, ATTR_LABEL_TEXT, {"Tr offset", "Tr偏移量", "Tr偏移量"}},
    {&gvOther, 105, ATTR_LABEL_TEXT, {"Tr mode", "Tr模式", "Tr模式"}},
    {&gvOther, 30, ATTR_ON_TEXT, {"Auto", "自動", "自动"}},
    {&gvOther, 30, ATTR_OFF_TEXT, {"Manual", "手動", "手动"}},
    {&gvOther, 106, ATTR_LABEL_TEXT, {"Tr offset", "Tr偏移量", "Tr偏移量"}},
    {&gvOther, 107, ATTR_LABEL_TEXT, {"New offset", "新偏移量", "新偏移量"}},
    {&gvOther, 34, ATTR_LABEL_TEXT, {"Read Tr", "讀取Tr", "读取Tr"}},
    {&gvOther, 108, ATTR_LABEL_TEXT, {"Ambient", "環境溫度", "环境温度"}},
    {&gvOther, 36, ATTR_LABEL_TEXT, {"Auto adjust", "自動調整", "自动调整"}},
    {&gvOther, 109, ATTR_LABEL_TEXT, {"Serial numbers", "序號", "序号"}},
    {&gvOther, 110, ATTR_LABEL_TEXT, {"Year", "年", "年"}},
    {&gvOther, 111, ATTR_LABEL_TEXT, {"Month", "月", "月"}},
    {&gvOther, 112, ATTR_LABEL_TEXT, {"Day", "日", "日"}},
    {&gvOther, 113, ATTR_LABEL_TEXT, {"Number", "流水號", "流水号"}},
    {&gvOther, 114, ATTR_LABEL_TEXT, {"SN 1", "序號1", "序号1"}},
    {&gvOther, 115, ATTR_LABEL_TEXT, {"SN 2", "序號2", "序号2"}},
    {&gvOther, 116, ATTR_LABEL_TEXT, {"SN 3", "序號3", "序号3"}},
    {&gvOther, 22, ATTR_LABEL_TEXT, {"Write SN", "寫入序號", "写入序号"}},
    {&gvOther, 23, ATTR_LABEL_TEXT, {"Read SN", "讀取序號", "读取序号"}},
    {&gvOther, 24, ATTR_LABEL_TEXT, {"Today", "今天日期", "今天日期"}},

    // Calibration page.
    {&gvCali, 100, ATTR_LABEL_TEXT, {"Calibration points", "校正點", "校正点"}},
    {&gvCali, 101, ATTR_LABEL_TEXT, {"Point", "校正點", "校正点"}},
    {&gvCali, 102, ATTR_LABEL_TEXT, {"Input type", "輸入類型", "输入类型"}},
    {&gvCali, 103, ATTR_LABEL_TEXT, {"AD count", "AD值", "AD值"}},
    {&gvCali, 104, ATTR_LABEL_TEXT, {"Reference", "參考值", "参考值"}},
    {&gvCali, 30, ATTR_LABEL_TEXT, {"Point 1", "第1點", "第1点"}},
    {&gvCali, 31, ATTR_LABEL_TEXT, {"Point 2", "第2點", "第2点"}},
    {&gvCali, 32, ATTR_LABEL_TEXT, {"Point 3", "第3點", "第3点"}},
    {&gvCali, 33, ATTR_LABEL_TEXT, {"Point 4", "第4點", "第4点"}},
    {&gvCali, 34, ATTR_LABEL_TEXT, {"Point 5", "第5點", "第5点"}},
    {&gvCali, 35, ATTR_LABEL_TEXT, {"Point 6", "第6點", "第6点"}},
    {&gvCali, 36, ATTR_LABEL_TEXT, {"Point 7", "第7點", "第7点"}},
    {&gvCali, 37, ATTR_LABEL_TEXT, {"Point 8", "第8點", "第8点"}},
    {&gvCali,
     105,
     ATTR_LABEL_TEXT,
     {"Switch a point on to read its AD count; switch it off to store it.\nReferences 1..6 are "
      "the channel's ranges: Enter writes one.",
      "開啟校正點即讀取其AD值，關閉即儲存。\n參考值1..6為本通道的範圍：按 Enter 寫入該值。",
      "打开校正点即读取其AD值，关闭即储存。\n参考值1..6为本通道的范围：按 Enter 写入该值。"}},
    {&gvCali, 58, ATTR_LABEL_TEXT, {"Leave calibration", "離開校正", "离开校正"}},
    {&gvCali, 106, ATTR_LABEL_TEXT, {"Channel", "通道", "通道"}},
    {&gvCali,
     107,
     ATTR_LABEL_TEXT,
     {"Click a channel: its type and ranges are read.", "點擊通道：讀取其類型與範圍。",
      "点击通道：读取其类型与范围。"}},
    {&gvCali, 108, ATTR_LABEL_TEXT, {"Input type", "輸入類型", "输入类型"}},
    {&gvCali, 109, ATTR_LABEL_TEXT, {"Type", "類型", "类型"}},
    {&gvCali, 110, ATTR_LABEL_TEXT, {"Live AD count", "即時AD值", "实时AD值"}},
    {&gvCali, 60, ATTR_LABEL_TEXT, {"Set type", "設定類型", "设定类型"}},
    {&gvCali, 111, ATTR_LABEL_TEXT, {"Ranges", "範圍", "范围"}},
    {&gvCali, 59, ATTR_LABEL_TEXT, {"Set all range", "設定全部範圍", "设定全部范围"}},
    {&gvCali, 112, ATTR_LABEL_TEXT, {"Status", "狀態", "状态"}},
};

}  // namespace

int Lang_panel_texts(const LangPanelText** rows) {
    *rows = kTexts;
    return static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
}

void Lang_put_panel_texts(int lang) {
    if (lang < 0 || lang >= LANG_CODES) return;
    for (const R& r : kTexts) {
        if (r.control == kTitle)
            SetPanelAttribute(*r.panel, r.attribute, r.text[lang]);
        else
            SetCtrlAttribute(*r.panel, r.control, r.attribute, r.text[lang]);
    }
}
