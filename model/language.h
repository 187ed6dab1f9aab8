// The language the user interface speaks, shared by every page that picks a status text by it.
#pragma once

enum { LANG_ENGLISH = 0, LANG_TRAD_CHINESE = 1, LANG_SIMP_CHINESE = 2 };

extern int gvLang;  // current language code: 0 English, 1 Traditional, 2 Simplified Chinese
