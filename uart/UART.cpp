// Port discovery and connection: the globals the subsystem owns and the registration of the
// communication panel's callbacks.
#include "uart/UART.h"

int gvCOM = 0;       // number of the port last opened or tried
int gvID = 1;        // slave address of every Modbus request
int gvBAUD_idx = 0;  // baud-rate index under test or last taken, 0..3
int gvRTU_idx = 0;   // framing index under test or last taken, 0..3
int gvHW = 0;        // hardware code of the module the scan found
int gvFW = 0;        // firmware code of the module the scan found
