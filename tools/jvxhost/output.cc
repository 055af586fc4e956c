/*
 * Collects characters in a 64 KiB buffer and hands them to stdout when it fills or is flushed. The
 * first failed write leaves its reason in the buffer, and Drain then refuses further work.
 * FlushOutput turns that reason into an exception.
 */
#include "tools/jvxhost/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace jvxhost {
namespace {

constexpr size_t kBufferBytes = size_t{1} << 16;

}  // namespace

void FlushOutput(std::ostream& out) {
  if (out.flush()) return;
  const auto* buffer = dynamic_cast<const StandardOutputBuffer*>(out.rdbuf());
  throw OutputError(buffer && !buffer->failure().empty() ? buffer->failure() : "a write failed");
}

StandardOutputBuffer::StandardOutputBuffer() : buffer_(kBufferBytes) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int StandardOutputBuffer::sync() {
  return Drain() && (std::fflush(stdout) == 0 || Failed()) ? 0 : -1;
}

bool StandardOutputBuffer::Drain() {
  if (!failure_.empty()) return false;
  // Counted before setp moves pptr back to the start; the bytes stay in place for fwrite.
  const auto held = static_cast<size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return std::fwrite(buffer_.data(), 1, held, stdout) == held || Failed();
}

// The reason is taken at once, before any other call can change errno.
bool StandardOutputBuffer::Failed() {
  const int error = errno;
  failure_ = error != 0 ? std::strerror(error) : "a write failed";
  return false;
}

StandardOutput::StandardOutput() : previous_(std::cout.rdbuf(&buffer_)) {}

StandardOutput::~StandardOutput() {
  // Flushed while std::cout still uses buffer_, which is destroyed with this object.
  std::cout.flush();
  std::cout.rdbuf(previous_);
}

}  // namespace jvxhost
