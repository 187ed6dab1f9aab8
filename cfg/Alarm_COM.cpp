// The Alarm & Commu. page.
#include "cfg/Alarm_COM.h"
