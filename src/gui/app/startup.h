#pragma once
// One launch of the program, from reading "config.ini" to the end of the event loop.

namespace korval {

// Exit codes of a start that could not go on.
inline constexpr int EXIT_CONFIG_ERROR = 2;
inline constexpr int EXIT_SETTINGS_ERROR = 3;

int start_program(int argc, char** argv);

}  // namespace korval
