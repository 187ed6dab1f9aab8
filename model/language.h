// Language codes of gvLang (model/shared.h), shared by every page that picks a text by it.
#pragma once

#include "model/shared.h"

enum { LANG_ENGLISH = 0, LANG_TRAD_CHINESE = 1, LANG_SIMP_CHINESE = 2 };
