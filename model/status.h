// Status texts: a text indicator whose text and text colour are set together.
#pragma once

void Set_Status(int panel, int control, const char* text, int colour);
// The text alone, for the one message that keeps whatever colour the indicator has.
void Set_Status_Text(int panel, int control, const char* text);
// The same for an indicator named by its registry id (model/registry_ids.h).
void Set_Status_Id(int id, const char* text, int colour);
