// bildsvep-monkey: the saver, locked with a password, under random input on the headless
// backend; then the password dialog is reached and answered.
#pragma once

#include <string>
#include <vector>

namespace monkey {

// Runs as the command line says; returns the process's exit status (0: every check held).
int Main(const std::vector<std::string>& args);

}  // namespace monkey
