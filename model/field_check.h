// The range table on the panels: a field's allowed range follows its decimals, and a value is
// taken from a field only when its register can hold it.
#pragma once

#include <string>

// Sets the field's allowed range (ATTR_MIN_VALUE, ATTR_MAX_VALUE) from range row `range_id` at
// the field's present precision. Call whenever the precision changes.
int Set_Field_Range(int panel, int control, int range_id);
// The register value a field holds: 1 with *raw set, or -1 when it is outside the range; then
// *why (when given) names the field and its range, "SV: −3276.8 … 3276.7". The name is the
// field's label, or `name` when given.
int Get_Field_Raw(int panel, int control, int range_id, int* raw, std::string* why,
                  const char* name = nullptr);
// Shows a raw register value in the field, scaled back by the same decimals: after a write the
// field shows what went out.
int Show_Field_Raw(int panel, int control, int range_id, int raw);
// The same three by registry id.
int Set_Field_Range_Id(int id, int range_id);
int Get_Field_Raw_Id(int id, int range_id, int* raw, std::string* why, const char* name = nullptr);
int Show_Field_Raw_Id(int id, int range_id, int raw);
