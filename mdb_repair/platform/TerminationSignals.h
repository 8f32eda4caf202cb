// The end of the program asked for by a signal (SIGINT, SIGTERM, SIGHUP: Ctrl+C, kill, a
// closed terminal or session).
//
// Without a handler these signals end the process at once: no destructor runs, so the settings
// are not saved, a running engine leaves its work databases in the temporary folder and the
// private folder of the report files stays behind. Here a signal ends the program the way a
// user would: the handler only writes the signal's number into a pipe (all a handler may do);
// the window thread reads it and then rejects every dialog that is open or opens later, closes
// the main window (during a repair that is a stop request, and the window closes once the
// engine has returned) and ends the message loop. The program block then returns 128 + the
// signal's number, as a shell reports a process ended by that signal, and every destructor
// runs on the way out.
//
// Window thread only; needs the application object.
#pragma once

namespace TerminationSignals {

// Installs the handlers (once).
void Install();

// The number of the first signal that asked the program to end; 0 while none did.
int Received();

// The exit status for a program ended by signal: 128 + its number.
int ExitStatus();

} // namespace TerminationSignals
