#include "platform/debug_output.h"

#include <mutex>

namespace {

std::mutex captures_mutex;  // also guards the texts of each capture
std::vector<DebugOutputCapture*> captures;

}  // namespace

void OutputDebugStringW(std::u16string_view text) {
  const std::lock_guard lock(captures_mutex);
  for (DebugOutputCapture* capture : captures) capture->texts_.emplace_back(text);
}

DebugOutputCapture::DebugOutputCapture() {
  const std::lock_guard lock(captures_mutex);
  captures.push_back(this);
}

DebugOutputCapture::~DebugOutputCapture() {
  const std::lock_guard lock(captures_mutex);
  std::erase(captures, this);
}

std::vector<std::u16string> DebugOutputCapture::texts() const {
  const std::lock_guard lock(captures_mutex);
  return texts_;
}
