// Helpers shared by the files of the Alarm & Commu. page; not used outside cfg/Alarm_COM*.
#pragma once

#include <string>

#include "langs/langs_API_DB.h"

// A status text with its colour, chosen by a command and shown by the timer's common end.
struct AlarmOutcome {
    const char* text;
    int colour;
};

// Texts of the page by language (gvLang 0..2; any other code reads English): the shared status
// words.
enum AlarmText {
    AL_TXT_READING = LANG_ST_READING,
    AL_TXT_WRITING = LANG_ST_WRITING,
    AL_TXT_READ_OK = LANG_ST_READ_OK,
    AL_TXT_READ_ERR = LANG_ST_READ_ERROR,
    AL_TXT_WRITE_OK = LANG_ST_WRITE_OK,
    AL_TXT_WRITE_ERR = LANG_ST_WRITE_ERROR
};
const char* Alarm_Text(AlarmText which);

// Queues a command on the page's timer, replacing any command not yet carried out.
void Alarm_Queue(int command);

// The apply step of a pending address or line-setting write (AL_CMD_ID_BR).
AlarmOutcome Apply_ID_BR_Write(void);

// An alarm field (registry id of model/registry_ids.h) as its register holds it: integers as
// they are, values scaled by the field's display precision. Alarm_Field_Raw refuses a value the
// register cannot hold (negative, *why naming the range); Alarm_Field_Value gives 0 for it.
int Alarm_Field_Raw(int id, int* raw, std::string* why);
int Alarm_Field_Value(int id);
// The register map row of an alarm field; -1 for any other id.
int Alarm_Field_Row(int id);
// 1 when every field Write_Alarm_Paras writes can go out; else -1 and *why names the first.
int Alarm_Check_Write(std::string* why);
enum { ALARM_OUT_OF_RANGE = -100 };  // a write refused before anything went out
// The register of an alarm field in the block of alarm 1..4; -1 for any other id.
int Alarm_Field_Register(int alarm, int id);
