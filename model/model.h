// The control registry: ids 0..115 name controls and menu entries of the live panels, resolved
// at each call from the panel handles of model/shared.h.
#pragma once

#include <string>

// Fills ctrl[0] with the panel or menu-bar handle and ctrl[1] with the control or item number.
// An id outside 0..115 shows "unknown", records the id in "Ctrl_Error.txt" and gives (-1, -1).
int search_Handle_Ctrl(int id, int* ctrl);
// The CTRL_KIND_* mask (platform/ui.h) of the controls id may name; 0 for a menu entry (ids
// 90..115) or an id outside 0..115.
int Registry_Ctrl_Kinds(int id);

int Set_int_Value(int id, int value);
int Get_int_Value(int id);
int Set_float_Value(int id, float value);
float Get_float_Value(int id);
int Set_double_Value(int id, double value);
double Get_double_Value(int id);
int Set_String(int id, const char* text);
int Get_String(int id, std::string* text);
int Set_Ring_Index(int id, int index);
int Get_Ring_Index(int id);
int Set_Ctrl_Attribute(int id, int attribute, int value);
int Get_Ctrl_Attribute(int id, int attribute);
int Set_Ctrl_Attribute_TEXT(int id, int attribute, const char* text);
int Get_Ctrl_Attribute_TEXT(int id, int attribute, std::string* text);
int Set_Menubar_Attribute_TEXT(int id, int attribute, const char* text);
int Set_Table_int_Value(int id, int column, int row, int value);
int Get_Table_int_Value(int id, int column, int row);
int Set_Table_float_Value(int id, int column, int row, float value);
float Get_Table_float_Value(int id, int column, int row);
