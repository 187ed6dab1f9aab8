#include "model/language.h"

int gvLang = LANG_ENGLISH;  // set at start-up from "Lang_type.txt" and by the Language menus
