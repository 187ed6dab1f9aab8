// The logger's log: one line per event on stderr, which the journal takes with its priority
// when the logger runs as a service. No line ever holds the broker's password.
#pragma once

#include <string>

enum { LOG_SAY_ERROR = 3, LOG_SAY_WARNING = 4, LOG_SAY_INFO = 6 };

void Log_Say(int level, const std::string& text);
