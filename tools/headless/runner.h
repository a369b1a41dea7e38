// bildsvep-headless: the whole program on the headless backend.
#pragma once

#include <string>
#include <vector>

namespace headless_runner {

// Runs the program as the command line says; returns the process's exit status.
int Main(const std::vector<std::string>& args);

}  // namespace headless_runner
