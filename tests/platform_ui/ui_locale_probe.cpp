// Starts the user interface as the program does and prints a number as record lines and
// working files do, so that a test can run it under a chosen locale.
#include <cstdio>

#include "platform/ui.h"

int main(int argc, char** argv) {
    InitUserInterface(argc, argv);
    std::printf("%3.1f\n", 25.3);
    return 0;
}
