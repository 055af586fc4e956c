/*
 * Runs a program through the shell and collects its exit status, standard output and lines of
 * standard error. The pipe from popen carries at most standard output. Standard error goes to a
 * scratch file, which is complete once pclose has waited for the command.
 */
#include "tools/program.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "kit/temp_folder.h"

namespace tools_test {
namespace {

// Keeps the shell from splitting or expanding the text: it's becomes 'it'\''s', and an empty
// argument stays an argument, ''.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

Outcome RunProgram(std::string_view program, const std::vector<std::string>& arguments,
                   const std::string& standard_output) {
  const kit::TempFolder scratch;
  std::string command = Quoted(program);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " 2>" + Quoted((scratch / "errors").string());
  if (!standard_output.empty()) command += " >" + Quoted(standard_output);

  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    outcome.out.append(buffer, read);
  }
  const int status = pclose(pipe);
  // An end other than an exit, such as by a signal, gives -1.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.errors = Lines(kit::ReadFile(scratch / "errors"));
  return outcome;
}

}  // namespace tools_test
