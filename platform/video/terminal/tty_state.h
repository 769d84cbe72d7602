// Inside the video layer only: the terminal's settings while a key or an answer is read, and
// their restoration when SIGTERM or SIGHUP ends the process.
#pragma once

#include <string_view>

namespace video::tty {

// How the keyboard is read while the settings are changed.
enum class InputMode {
  KeyPress,      // one byte at a time, no echo, Ctrl-C is a key like any other
  TerminalReply  // no echo, reads return at once; signals stay as they were
};

// Installs the SIGTERM/SIGHUP handlers once: they show the cursor, put back changed settings,
// and end the process with the signal's default action.
void InstallEndHandlers();
// Saves the settings of standard input and puts `mode` in place; false when it is no terminal.
bool EnterInputMode(InputMode mode);
// Puts the saved settings back.
void LeaveInputMode();
// All of `bytes` to standard output (or the test sink), retried on interruption.
void WriteToTerminal(std::string_view bytes);

}  // namespace video::tty
