/*
 * Hands the arguments, without the program name, to the runner.
 */
#include "headless/runner.h"

int main(int argc, char** argv) {
  return headless_runner::Main(std::vector<std::string>(argv + 1, argv + argc));
}
