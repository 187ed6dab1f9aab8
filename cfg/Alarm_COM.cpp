// The Alarm & Commu. page.
#include "cfg/Alarm_COM.h"

int gvAL_idx = 1;  // alarm shown on the page (1..4)
