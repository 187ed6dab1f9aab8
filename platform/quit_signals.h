// A desktop logout (SIGTERM) or Ctrl-C in a terminal (SIGINT) ends the tool as "Exit" does:
// the event loop sees the signal as an event and sets the quit flag, so the loop ends normally
// and the open port is closed, its lock file removed.
#pragma once

// From now on SIGTERM and SIGINT set *flag to 1 at the next pass of the event loop. Call once,
// after InitUserInterface. Returns 0, or -1 when the signals could not be taken over.
int QuitOnTerminationSignals(int* flag);

// True once the flag given above is set, or a termination signal waits to be seen by the event
// loop. The platform's own waits (message box, checked launch) end on it: otherwise a signal
// seen just before one of them starts, or while one waits inside another, would leave the tool
// waiting for a click nobody makes, with the port still locked.
bool QuitIsPending(void);
