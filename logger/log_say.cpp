#include "logger/log_say.h"

#include <cstdio>
#include <cstdlib>

void Log_Say(int level, const std::string& text) {
    // Under systemd stderr is a journal stream: "<N>" gives the line its priority there.
    static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    if (journal)
        std::fprintf(stderr, "<%d>%s\n", level, text.c_str());
    else
        std::fprintf(stderr, "zkl log: %s%s\n", level <= LOG_SAY_ERROR ? "error: " : "",
                     text.c_str());
    std::fflush(stderr);
}
