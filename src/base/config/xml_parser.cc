#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PanicHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "base/config/xml.h"
#include "base/config/xml_memory.h"
#include "base/exception.h"
#include "base/file/file.h"
#include "base/text/conversion.h"

namespace jvx {
namespace {

using xercesc::XMLErrs;

// Entities may add this many units to a document, in at most this many expansions.
constexpr size_t kMaxExpandedUnits = size_t{64} << 20;
constexpr size_t kMaxExpansions = 10'000;
// How many expansions one reference may set off.
constexpr size_t kMaxFanOut = 1'000;
// A parse that reports more errors than this for each byte, and a few over, is going round in
// circles.
constexpr size_t kMaxErrorsPerByte = 2;
constexpr size_t kSpareErrors = 100;

// What the library reports as a panic, thrown so that the call that set it off fails rather than
// the process ending.
struct Panic {
  xercesc::PanicHandler::PanicReasons reason;
};

class ThrowingPanicHandler final : public xercesc::PanicHandler {
 public:
  [[noreturn]] void panic(PanicReasons reason) override { throw Panic{reason}; }
};

// The library's own memory. A start that fails halfway cannot be undone: the library then counts
// itself started with half of its parts, and its end trips over those that it never made. So what
// the start takes through it (some 0.7 MB in some 3,800 blocks, all but one of the start's) comes
// from one block taken before, and running out of memory stops the start before it begins. The
// start and the end run while no parser lives.
class LibraryMemory final : public xercesc::MemoryManager {
 public:
  LibraryMemory() = default;
  LibraryMemory(const LibraryMemory&) = delete;
  LibraryMemory& operator=(const LibraryMemory&) = delete;
  ~LibraryMemory() override = default;

  // Throws std::bad_alloc.
  void ReserveForStart() {
    if (!reserve_) reserve_.reset(new std::byte[kReserve]);
    reserve_used_ = 0;
    starting_ = true;
  }
  void EndStart() { starting_ = false; }
  // What is left of the reserve then stands in for memory that runs out as the library ends.
  void BeginEnd() { ending_ = true; }
  // Once the library has ended whole, nothing of it lies in the reserve.
  void ReleaseReserve() { reserve_.reset(); }

  xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }

  void* allocate(XMLSize_t size) override {
    if (starting_ && size <= kReserve - reserve_used_) return TakeFromReserve(size);
    if (void* memory = ::operator new(size, std::nothrow)) return memory;
    // Some of the library's destructors take memory, and end the process when they get none.
    if (ending_ && size <= kReserve - reserve_used_) return TakeFromReserve(size);
    throw xercesc::OutOfMemoryException();
  }

  void deallocate(void* block) override {
    const auto* byte = static_cast<const std::byte*>(block);
    if (reserve_ && byte >= reserve_.get() && byte < reserve_.get() + kReserve) return;
    ::operator delete(block);
  }

 private:
  static constexpr size_t kReserve = size_t{1} << 20;

  void* TakeFromReserve(size_t size) {
    constexpr size_t kAlignment = alignof(std::max_align_t);
    void* block = reserve_.get() + reserve_used_;
    reserve_used_ +=
        std::min(kReserve - reserve_used_, (size + kAlignment - 1) & ~(kAlignment - 1));
    return block;
  }

  std::unique_ptr<std::byte[]> reserve_;
  size_t reserve_used_ = 0;
  bool starting_ = false;
  bool ending_ = false;
};

// Keeps the library started: from the first holder until the module unloads and no holder is left.
class XercesPlatform {
 public:
  // Throws std::bad_alloc when memory runs out before the library starts, and the next call starts
  // it again. Once a start has failed halfway, every call fails as that start did.
  static std::shared_ptr<XercesPlatform> Get() {
    if (half_started_) ThrowHalfStarted();
    static const auto platform = std::make_shared<XercesPlatform>();
    return platform;
  }

  XercesPlatform() {
    Memory().ReserveForStart();
    try {
      xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr,
                                            &PanicHandler(), &Memory());
    } catch (const Panic& panic) {
      // Short of a text service that cannot be had, only memory running out makes the library
      // panic as it starts: one block of it is not the library's own.
      without_text_service_ = panic.reason == xercesc::PanicHandler::Panic_NoTransService;
      FailHalfway();
    } catch (...) {
      FailHalfway();
    }
    Memory().EndStart();
  }
  XercesPlatform(const XercesPlatform&) = delete;
  XercesPlatform& operator=(const XercesPlatform&) = delete;

  ~XercesPlatform() {
    Memory().BeginEnd();
    try {
      xercesc::XMLPlatformUtils::Terminate();
      Memory().ReleaseReserve();
    } catch (...) {  // the end takes memory too; what it has not freed stays, the reserve with it
    }
  }

 private:
  // Made on first use, as the module's statics may start the library before this file's.
  static LibraryMemory& Memory() {
    static LibraryMemory memory;
    return memory;
  }
  static ThrowingPanicHandler& PanicHandler() {
    static ThrowingPanicHandler handler;
    return handler;
  }

  [[noreturn]] static void FailHalfway() {
    Memory().EndStart();
    half_started_ = true;
    ThrowHalfStarted();
  }

  [[noreturn]] static void ThrowHalfStarted() {
    if (without_text_service_) ThrowIMException(ErrorCode::kXml);
    throw std::bad_alloc();
  }

  // Written before half_started_.
  static inline bool without_text_service_ = false;
  static inline std::atomic<bool> half_started_ = false;
};

// Makes every external entity empty.
class NoExternalEntities final : public xercesc::XMLEntityResolver {
 public:
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier*) override {
    static constexpr XMLByte kNothing[1] = {};
    return new xercesc::MemBufInputSource(kNothing, 0, u"");  // the parser takes it over
  }
};

// Thrown through the parser to stop it, and for a document that is refused.
struct Refusal {
  std::u16string message;
};

bool EndsWithTag(std::span<const uint8_t> bytes) {
  using namespace std::string_view_literals;
  const std::string_view text = AsChars(bytes);
  const size_t last = text.find_last_not_of(" \t\r\n\0"sv);  // the zero is for UTF-16
  return last != text.npos && text[last] == '>';
}

// Passes over syntax errors, but notices an input that breaks off and one that would never end.
// Good for one document, which it owns.
class TolerantParser final : public xercesc::XercesDOMParser {
 public:
  explicit TolerantParser(xercesc::MemoryManager& memory) : XercesDOMParser(nullptr, &memory) {
    setValidationScheme(Val_Never);
    setDoNamespaces(false);
    setCreateEntityReferenceNodes(false);
    setIncludeIgnorableWhitespace(false);
    setCreateCommentNodes(false);
    setExitOnFirstFatalError(false);
    setErrorHandler(&unused_handler_);  // without one, error() is not called
    setLoadExternalDTD(false);
    setDisableDefaultEntityResolution(true);
    setXMLEntityResolver(&resolver_);
  }

  const XmlNode& ParseBytes(std::span<const uint8_t> bytes) {
    limits_.setEntityExpansionLimit(
        std::min(kMaxExpansions, kMaxExpandedUnits / (bytes.size() + 1)));
    setSecurityManager(&limits_);
    errors_left_ = kMaxErrorsPerByte * bytes.size() + kSpareErrors;
    parse(xercesc::MemBufInputSource(bytes.data(), bytes.size(), u""));

    const xercesc::DOMDocument* document = getDocument();
    // A root whose end tag is misspelled has ended all the same.
    const bool complete = root_closed_ || (!broke_off_ && EndsWithTag(bytes));
    if (!document || !document->getDocumentElement() || !complete) throw Refusal{last_message_};
    return *document;
  }

 private:
  void error(unsigned code, const XMLCh* domain, ErrTypes type, const XMLCh* message, const XMLCh*,
             const XMLCh*, XMLFileLoc, XMLFileLoc) override {
    if (type != ErrType_Fatal) return;
    last_message_ = message ? message : u"";
    const bool is_syntax_error = std::u16string_view(domain) == xercesc::XMLUni::fgXMLErrDomain;
    const auto is = [&](XMLErrs::Codes wanted) { return is_syntax_error && code == wanted; };

    // The parser would go on even past its own limit, and may report one place for ever.
    if (is(XMLErrs::EntityExpansionLimitExceeded) || --errors_left_ == 0) {
      throw Refusal{last_message_};
    }
    // Any other kind of error, such as bytes that cannot be decoded, ends the parse.
    broke_off_ |= !is_syntax_error || is(XMLErrs::EndedWithTagsOnStack);
    tag_unterminated_ = is(XMLErrs::UnterminatedEndTag) || is(XMLErrs::UnterminatedStartTag);
  }

  void endElement(const xercesc::XMLElementDecl& element, unsigned uri, bool is_root,
                  const XMLCh* prefix) override {
    XercesDOMParser::endElement(element, uri, is_root, prefix);
    root_closed_ |= is_root && !tag_unterminated_;
    tag_unterminated_ = false;
  }

  // The parser does not count expansions within the DTD, so their nesting is bounded here.
  void entityDecl(const xercesc::DTDEntityDecl& entity, bool is_parameter, bool ignored) override {
    const std::u16string_view value = entity.getValue() ? entity.getValue() : u"";
    fan_out_ *= 1 + std::count_if(value.begin(), value.end(), [is_parameter](char16_t unit) {
                  return unit == u'&' || (is_parameter && unit == u'%');
                });
    if (fan_out_ > kMaxFanOut) throw Refusal{u"too many nested entity references"};
    XercesDOMParser::entityDecl(entity, is_parameter, ignored);
  }

  xercesc::HandlerBase unused_handler_;
  NoExternalEntities resolver_;
  xercesc::SecurityManager limits_;
  std::u16string last_message_;
  size_t errors_left_ = 0;
  size_t fan_out_ = 1;
  bool root_closed_ = false;
  bool broke_off_ = false;
  bool tag_unterminated_ = false;
};

// The parser is given bytes rather than the path, which it might take for a URL.
std::vector<uint8_t> ReadWholeFile(std::u16string_view path) {
  CFile file;
  try {
    file.Open(path, OpenFlags::kRead | OpenFlags::kShareDenyNone);
  } catch (const CFileException&) {
    ThrowIMException(ErrorCode::kNotFound, path);
  }
  std::vector<uint8_t> bytes(file.GetLength());
  bytes.resize(file.Read(bytes));
  return bytes;
}

class CRawDomXmlParserImpl final : public QXML::CRawDomXmlParserI {
 public:
  const XmlNode& ParseFile(std::u16string_view path) override {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    if (bytes.empty()) ThrowIMException(ErrorCode::kXml, path, u"the file is empty");
    try {
      parser_ = std::make_unique<TolerantParser>(memory_);
      return parser_->ParseBytes(bytes);
    } catch (const Refusal& refusal) {
      ThrowIMException(ErrorCode::kXml, path, refusal.message);
    } catch (const xercesc::OutOfMemoryException&) {
      throw std::bad_alloc();
    } catch (const Panic&) {  // setting up what it makes on first use, such as its messages
      throw std::bad_alloc();
    } catch (const xercesc::DOMException& exception) {
      ThrowIMException(ErrorCode::kXml, path,
                       exception.getMessage() ? exception.getMessage() : u"");
    } catch (const std::exception&) {
      throw;
    } catch (...) {  // the library's other exceptions have no common base
      ThrowIMException(ErrorCode::kXml, path);
    }
  }

 private:
  std::shared_ptr<XercesPlatform> platform_ = XercesPlatform::Get();
  XmlMemory memory_;  // frees what a parser that ran out of memory still holds
  std::unique_ptr<TolerantParser> parser_;
};

}  // namespace

XmlLibrary::XmlLibrary() noexcept {
  try {
    started_ = XercesPlatform::Get();
  } catch (...) {  // a parser made later reports it
  }
}

std::unique_ptr<QXML::CRawDomXmlParserI> CreateDomXmlParser() {
  try {
    return std::make_unique<CRawDomXmlParserImpl>();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const xercesc::OutOfMemoryException&) {
    throw std::bad_alloc();
  } catch (...) {  // the library could not be started
    ThrowIMException(ErrorCode::kXml);
  }
}

}  // namespace jvx
