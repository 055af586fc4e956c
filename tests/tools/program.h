// Runs a program of the tools as a person or a script does, and reads what it prints.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools_test {

struct Outcome {
  int status = -1;
  std::string out;
  std::vector<std::string> errors;  // the lines of standard error
};

std::vector<std::string> Lines(const std::string& text);

// Throws std::runtime_error when the program cannot be started. Given a file, its standard output
// goes there, and `out` stays empty.
Outcome RunProgram(std::string_view program, const std::vector<std::string>& arguments,
                   const std::string& standard_output = {});

}  // namespace tools_test
