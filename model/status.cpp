/*
 * Writes status messages to text indicators; the form taking a registry id looks up panel and
 * control first, then hands over to Set_Status.
 */
#include "model/status.h"

#include "model/model.h"
#include "platform/ui.h"

void Set_Status(int panel, int control, const char* text, int colour) {
    SetCtrlVal(panel, control, text);
    SetCtrlAttribute(panel, control, ATTR_TEXT_COLOR, colour);
}

void Set_Status_Text(int panel, int control, const char* text) {
    SetCtrlVal(panel, control, text);
}

void Set_Status_Id(int id, const char* text, int colour) {
    int c[2];
    search_Handle_Ctrl(id, c);
    Set_Status(c[0], c[1], text, colour);
}
