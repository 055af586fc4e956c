// Standard output for the commands. A write that fails fails the command: an export that a full
// disk cut short is not reported as done.

#pragma once

#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace jvxhost {

// Why the output could not be written, as in "No space left on device".
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Flushes `out`. Throws OutputError when this or an earlier write to it failed.
void FlushOutput(std::ostream& out);

// Standard output's buffer, which keeps why its first write failed; the stream keeps only that one
// did. From then on every write fails.
class StandardOutputBuffer final : public std::streambuf {
 public:
  StandardOutputBuffer();

  // Empty while every write succeeded.
  const std::string& failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Hands what the buffer holds to standard output.
  bool Drain();
  bool Failed();

  std::vector<char> buffer_;
  std::string failure_;
};

// Puts a StandardOutputBuffer under std::cout while it lives.
class StandardOutput {
 public:
  StandardOutput();
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

 private:
  StandardOutputBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace jvxhost
