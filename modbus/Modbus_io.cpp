// The link state and the read/write pair every page goes through.
#include "modbus/Modbus.h"

int gvCOM = 0;              // number of the port last opened or tried
int gvID = 1;               // slave address of every Modbus request
std::string gvMobus_Error;  // why the last transaction failed; empty after a success
int gvMobus_Exception = 0;  // exception code of the last answer; 0 when it was none

const std::string& Mobus_Last_Error_Text(void) {
    return gvMobus_Error;
}

int Mobus_Last_Exception(void) {
    return gvMobus_Exception;
}

int Mobus_Read(int start_register, int count, float wait_seconds, int* values) {
    return Mobus_RW_datas(gvID, MB_READ_HOLDING, start_register, count, wait_seconds, values);
}

// The echo is checked by the transaction and not needed here.
int Mobus_Write(int reg, int value, float wait_seconds) {
    int echo = 0;
    return Mobus_RW_datas(gvID, MB_WRITE_SINGLE, reg, value, wait_seconds, &echo);
}

void Modbus_Reset_State(void) {
    gvCOM = 0;
    gvID = 1;
    gvMobus_Error.clear();
    gvMobus_Exception = 0;
    Mobus_Set_Quiet_Seconds(-1);
}
