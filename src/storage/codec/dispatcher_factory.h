#pragma once

#include <memory>

#include "storage/codec/dispatcher.h"
#include "storage/codec/rule_ids.h"

namespace jvx {

// A new dispatcher that is set to `stream` and ready for Init. An unknown kind or rule throws
// CNotSupportedException; so does decoding a plain value with a line or polygon coding.
std::unique_ptr<CDecompDispatcher> CreateDispatcherByKind(RuleKind kind, CCompStream& stream);
std::unique_ptr<CDecompDispatcher> CreateDispatcherByGuid(const GUID& rule, CCompStream& stream);

}  // namespace jvx
