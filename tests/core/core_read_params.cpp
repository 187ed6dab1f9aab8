// Reads the module's identity and one channel's parameter block and PV and prints them scaled, one
// "MNEMONIC value" line each: a program on the device core alone, with no panel and no display.
// Usage: core_read_params COM ADDRESS CHANNEL (the COM number mapped in COM_Map.txt, 9600 N81).
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/identity.h"
#include "model/pv_values.h"
#include "model/registers.h"
#include "model/scaling.h"
#include "platform/rs232.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the serial device's notifiers need one
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s COM ADDRESS CHANNEL\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int channel = std::atoi(argv[3]);
    if (channel < 1 || channel > 4) {
        std::fprintf(stderr, "channel 1..4\n");
        return 2;
    }
    const std::string name = "COM" + std::to_string(port);
    if (OpenComConfig(port, name.c_str(), 9600, 0, 8, 1, 512, 512) < 0) {
        std::fprintf(stderr, "%s\n", ComLastErrorText(port).c_str());
        return 1;
    }
    SetComTime(port, 1.0);
    gvCOM = port;
    gvID = std::atoi(argv[2]);

    ModuleVersion version;
    if (Read_Module_Version(&version) < 0) {
        std::fprintf(stderr, "%s\n", Mobus_Last_Error_Text().c_str());
        CloseCom(port);
        return 1;
    }
    int ver1 = 0, ver2 = 0;
    Read_Version_Byte(REG_VER1, &ver1);
    Read_Version_Byte(REG_VER2, &ver2);
    std::printf("HW 0x%02X%s\nFW 0x%02X\nVER 0x%02X 0x%02X\n", version.hw,
                Is_ZKL_Module(version) ? "" : " (not a ZKL module)", version.fw, ver1, ver2);

    int block[PARAS_COUNT];
    int pv = 0;
    if (Mobus_Read(Reg_address(Paras_info(0), channel, 0), PARAS_COUNT, 0.1f, block) < 0 ||
        Mobus_Read(Reg_address(Reg_info(ROW_PV), channel, 0), 1, 0.1f, &pv) < 0) {
        std::fprintf(stderr, "%s\n", Mobus_Last_Error_Text().c_str());
        CloseCom(port);
        return 1;
    }
    const int dp = block[PARAS_DP_OFFSET];
    for (int k = 0; k < PARAS_COUNT; ++k) {
        const ParaInfo* p = Paras_info(k);
        if (p->is_int) {
            std::printf("%s %d\n", p->name, block[k]);
            continue;
        }
        const int d = p->decimals == PARAS_DECIMALS_DP ? DP_decimals(dp) : p->decimals;
        std::printf("%s %.*f\n", p->name, d, static_cast<double>(Raw_To_Scaled(block[k], d)));
    }
    std::string text;
    if (Make_PV_text(pv, dp, &text)) std::printf("PV %s\n", text.c_str());
    CloseCom(port);
    return 0;
}
