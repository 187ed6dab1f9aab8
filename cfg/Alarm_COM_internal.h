// Helpers shared by the files of the Alarm & Commu. page; not used outside cfg/Alarm_COM*.
#pragma once

// A status text with its colour, chosen by a command and shown by the timer's common end.
struct AlarmOutcome {
    const char* text;
    int colour;
};

// Texts of the page by language (gvLang 0..2; any other code reads English).
enum AlarmText {
    AL_TXT_READING,
    AL_TXT_WRITING,
    AL_TXT_READ_OK,
    AL_TXT_READ_ERR,
    AL_TXT_WRITE_OK,
    AL_TXT_WRITE_ERR
};
const char* Alarm_Text(AlarmText which);

// The configuration panel's PV timer pauses while the page talks to the module.
void Alarm_Pause_PV(void);
// Queues a command on the page's timer, replacing any command not yet carried out.
void Alarm_Queue(int command);

// The apply step of a pending address or line-setting write (AL_CMD_ID_BR).
AlarmOutcome Apply_ID_BR_Write(void);

// An alarm field (registry id of model/registry_ids.h) as its register holds it: integers as
// they are, values scaled by the field's display precision.
int Alarm_Field_Value(int id);
// The register of an alarm field in the block of alarm 1..4; -1 for any other id.
int Alarm_Field_Register(int alarm, int id);
