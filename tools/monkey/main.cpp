/*
 * Passes the arguments after the program name to monkey::Main and exits with its status.
 */
#include "monkey/monkey.h"

int main(int argc, char** argv) {
  return monkey::Main(std::vector<std::string>(argv + 1, argv + argc));
}
