#pragma once

#include <string>
#include <string_view>
#include <vector>

// Sends a text to the debugger. It is dropped when nobody listens.
void OutputDebugStringW(std::u16string_view text);

// Collects the debugger output of all threads for as long as it lives.
class DebugOutputCapture {
 public:
  DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
  ~DebugOutputCapture();

  // One text for each call, oldest first.
  std::vector<std::u16string> texts() const;

 private:
  friend void OutputDebugStringW(std::u16string_view text);

  std::vector<std::u16string> texts_;
};
