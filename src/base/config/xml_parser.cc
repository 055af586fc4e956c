// The parser of the XML description files: reads a file whole and parses its bytes, passing over
// syntax errors but not an input that breaks off, and bounding what entities may make of it.

#include <algorithm>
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
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "base/config/xml.h"
#include "base/config/xml_library.h"
#include "base/config/xml_memory.h"
#include "base/exception.h"
#include "base/file/file.h"
#include "base/text/conversion.h"
#include "base/text/number_text.h"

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
             const XMLCh*, XMLFileLoc line, XMLFileLoc) override {
    if (type != ErrType_Fatal) return;
    last_message_ = message ? message : u"";
    // The parser counts lines from 1, and 0 where it knows no place.
    if (line > 0) last_message_ += u" at line " + IntegerToText(line);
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
    } catch (const XmlPanic&) {  // setting up what it makes on first use, such as its messages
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
  XmlLibraryUse library_;
  XmlMemory memory_;  // frees what a parser that ran out of memory still holds
  std::unique_ptr<TolerantParser> parser_;
};

}  // namespace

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
