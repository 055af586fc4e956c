/*
 * Fills value holders and hands each one to the visitor method for its concrete class. A setter
 * that can refuse its input does so before it touches the stored value. Text is moved into a
 * buffer and then committed, which adds the terminator and makes the text readable.
 */
#include "values/holders.h"

#include <algorithm>
#include <string>

#include "base/utf16.h"

namespace jvx {

bool CRDTypeImplI::Accept(CRDTypeVisitor& visitor) {
  if (visitor.GetVersion() < kVisitorVersion) return false;
  // The casts are unchecked, so each id must belong to the very class it is cast to. A Char64 has
  // a case of its own here, though its readers see a plain string.
  switch (id_) {
    case HolderId::kFloat64:
      visitor.VisitFLOAT64(static_cast<CFLOAT64TypeImpl&>(*this));
      break;
    case HolderId::kInt32:
      visitor.VisitINT32(static_cast<CINT32TypeImpl&>(*this));
      break;
    case HolderId::kString:
      visitor.VisitString(static_cast<CStringTypeImpl&>(*this));
      break;
    case HolderId::kShape32:
      visitor.VisitShape32T(static_cast<CStShape32TImpl&>(*this));
      break;
    case HolderId::kShapeF64:
      visitor.VisitShapeF64T(static_cast<CStShapeF64TImpl&>(*this));
      break;
    case HolderId::kUInt32:
      visitor.VisitUINT32(static_cast<CUINT32TypeImpl&>(*this));
      break;
    case HolderId::kChar64:
      visitor.VisitChar64(static_cast<CChar64TypeImpl&>(*this));
      break;
    case HolderId::kVoid:
      visitor.VisitVoid(static_cast<CVoidTypeImpl&>(*this));
      break;
    case HolderId::kFixedPt:
      visitor.VisitFixedPt(static_cast<CFixedPtTypeImpl&>(*this));
      break;
    case HolderId::kDate:
      visitor.VisitDate(static_cast<CDateTypeImpl&>(*this));
      break;
    case HolderId::kTime:
      visitor.VisitTime(static_cast<CTimeTypeImpl&>(*this));
      break;
  }
  return true;
}

bool CFixedPtTypeImpl::SetFromText(uint32_t decimals, std::u16string_view text, Parsing parsing) {
  // The parser would cut extra decimals; they are kept so that they can be rounded.
  std::optional<FixedPt> value = ParseFixedPtText(text, decimals,
                                                  {.keep_fewer_decimals = true,
                                                   .lenient = parsing == Parsing::kLenient,
                                                   .keep_more_decimals = true});
  // With 2 decimals, 2.347 is parsed whole and becomes 2.35 here, where a cut would have given
  // 2.34.
  if (value) value = RescaleFixedPt(*value, decimals);
  return value && SetValue(*value);
}

// Source and target may overlap, which move allows and copy does not: setting "abcdef" to its own
// last four units shifts them to the front.
void CStringTypeImpl::SetText(std::u16string_view text) {
  // A part of the holder's own text always fits, so the buffer does not move under it.
  std::char_traits<char16_t>::move(GetBuffer(text.size()).data(), text.data(), text.size());
  CommitText(text.size());
}

void CStringTypeImpl::Grow(size_t units) {
  // At least doubles, so that slowly growing texts seldom allocate: from 11 units, a request for
  // 15 gives 22.
  buffer_.resize(std::max(units + 1, 2 * buffer_.size()));
  // The resize may have moved the units, so the view must be pointed at them again.
  text_ = {buffer_.data(), text_.size()};
}

void CChar64TypeImpl::SetText(std::u16string_view text) {
  // The buffer has one unit more than the limit, which leaves room for the terminator after a full
  // text.
  text = CutToUnits(text, kMaxUnits);
  std::char_traits<char16_t>::move(buffer_.data(), text.data(), text.size());
  CommitText(text.size());
}

bool CDateTypeImpl::SetDate(const DateValue& date) {
  if (!date.IsValid()) return false;
  value_ = date;
  null_ = false;
  return true;
}

bool CTimeTypeImpl::SetDateTime(const TimeValue& time) {
  if (!time.IsValid()) return false;
  value_ = time;
  null_ = false;
  return true;
}

bool CVoidTypeImpl::SetObject(VoidObjectI& object) {
  // The new count is taken before the old object is let go, so setting the same object again does
  // not release it in between.
  Counted<VoidObjectI> held = object.GetCountedPair();
  if (!held) return false;
  object_ = std::move(held);
  null_ = false;
  return true;
}

void CVoidTypeImpl::SetNull() {
  null_ = true;
  // GetObject does not look at the null flag, so the pointer itself has to be emptied.
  object_.Reset();
}

}  // namespace jvx
