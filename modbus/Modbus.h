// The Modbus RTU link: CRC-16, the one blocking transaction all traffic goes through, and the
// link state every request uses.
#pragma once

#include <string>

extern int gvCOM;  // number of the port last opened or tried; every transaction uses it
extern int gvID;   // slave address of every Modbus request

// Function codes the tool sends.
enum { MB_READ_HOLDING = 3, MB_WRITE_SINGLE = 6 };

// CRC-16/MODBUS, bitwise. Values are unsigned 16-bit numbers carried in int.
int Cal_CRC_8(int crc, unsigned char byte);
int Cal_CRC_16(const unsigned char* data, int length);
int change_to_TX_ver(int value);
// 1 when the last two bytes are the CRC of the rest; -1 low byte differs; -2 high byte differs.
int Verify_CRC_16(const unsigned char* frame, int length);

// One request and its answer on port gvCOM, recorded in "Mobus_Error .txt".
// Returns 1 on success; -1 no complete answer; -2 bad CRC; -3 read byte count below 2; -4 write
// answer is not the echo; -5 a read answer from another slave, to another function or with
// another byte count than asked for; another negative value is the serial library's own status.
// After a failure the next transaction first lets the line fall silent, so that a late answer
// is never taken for a later request's.
int Mobus_RW_datas(int slave_id, int function_code, int start_register, int count_or_value,
                   float wait_seconds, int* result);

// Why the last transaction failed, in words a technician can act on ("no answer from slave 1
// on COM3 within the 1.0 s time-out", "COM3: the port is not open"); empty after a success.
const std::string& Mobus_Last_Error_Text(void);

// The exception code the module answered the last transaction with (a refusal: the request was
// not carried out); 0 when it ended any other way, a lost or garbled answer included.
int Mobus_Last_Exception(void);

// The two requests the tool makes, at slave gvID, with the results of Mobus_RW_datas: count
// holding registers from start_register into values, or value into one register (its low 16
// bits go out, so a negative value travels in two's complement).
int Mobus_Read(int start_register, int count, float wait_seconds, int* values);
int Mobus_Write(int reg, int value, float wait_seconds);

// How long the line must be silent after a failed transaction before the next request goes out
// (0.3 s unless set). A survey of silent addresses with a short time-out sets it to that
// time-out, so that each silent address costs its time-out once, and puts it back after.
void Mobus_Set_Quiet_Seconds(double seconds);
double Mobus_Quiet_Seconds(void);

// One transaction as the line carried it, for a traffic view: when the request went out, its
// bytes, the answer's bytes as far as they came, and the result of Mobus_RW_datas with its
// reason (Mobus_Last_Error_Text).
struct Mobus_Exchange {
    double at = 0;  // ClockNow() when the transaction began
    const unsigned char* tx = nullptr;
    int tx_length = 0;  // 0: nothing was sent
    const unsigned char* rx = nullptr;
    int rx_length = 0;
    int result = 0;
    const std::string* why = nullptr;
};
// Called at the end of every transaction while set; nullptr (the default) turns it off, and
// then a transaction costs nothing for it but the test of the pointer.
void Mobus_Set_Traffic_Tap(void (*tap)(const Mobus_Exchange& exchange));

// The link state as the program starts: no port, slave address 1.
void Modbus_Reset_State(void);
