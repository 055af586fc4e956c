// The objects in which a network's sources describe themselves to driving directions. They keep
// what they are given.

#include <string>
#include <utility>
#include <vector>

#include "host/api/errors.h"
#include "host/api/network_attributes.h"
#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "platform/com/calls.h"
#include "platform/com/object.h"

namespace host {
namespace {

// Holds one source's settings. The object members are ComPtrs, so what was put stays alive while
// it is held here, and putting another object lets the earlier one go. Nothing here checks what
// the arrays contain.
class SourceDirections final : public Implements<ComObject, INetworkSourceDirections> {
 public:
  HRESULT GetShields(IUnknown** out) override { return HandOut(out, shields_); }
  HRESULT PutShields(IUnknown* shields) override { return Store(shields_, shields); }
  HRESULT GetAdminAreaFieldName(BSTR* out) override { return HandOut(out, admin_area_); }
  HRESULT PutAdminAreaFieldName(LPCOLESTR field) override {
    // Store builds a string of its own from the text, so the caller may free its buffer after the
    // call. An exception during the copy comes back as the returned code.
    return Store(admin_area_, TextOf(field));
  }
  HRESULT GetStreetNameFields(IArray** out) override { return HandOut(out, street_names_); }
  HRESULT PutStreetNameFields(IArray* fields) override { return Store(street_names_, fields); }
  HRESULT GetAttributeFieldMappings(IArray** out) override { return HandOut(out, mappings_); }
  HRESULT PutAttributeFieldMappings(IArray* mappings) override {
    return Store(mappings_, mappings);
  }

 private:
  ComPtr<IUnknown> shields_;
  std::u16string admin_area_;
  ComPtr<IArray> street_names_;
  ComPtr<IArray> mappings_;
};

// Describes shields either by separate type and number fields or by one combined field. The flag
// and the three names are independent: setting the flag neither needs nor clears a name, so a
// reader has to look at the flag itself.
class Shields final : public Implements<ComObject, IShields> {
 public:
  HRESULT GetShieldTypeFieldName(BSTR* out) override { return HandOut(out, type_field_); }
  HRESULT PutShieldTypeFieldName(LPCOLESTR field) override {
    return Store(type_field_, TextOf(field));
  }
  HRESULT GetShieldNumberFieldName(BSTR* out) override { return HandOut(out, number_field_); }
  HRESULT PutShieldNumberFieldName(LPCOLESTR field) override {
    return Store(number_field_, TextOf(field));
  }
  HRESULT GetCombinedFieldName(BSTR* out) override { return HandOut(out, combined_field_); }
  HRESULT PutCombinedFieldName(LPCOLESTR field) override {
    return Store(combined_field_, TextOf(field));
  }
  HRESULT GetUseCombinedField(VARIANT_BOOL* out) override { return HandOut(out, use_combined_); }
  HRESULT PutUseCombinedField(VARIANT_BOOL use) override {
    // Anything but VARIANT_FALSE counts as true, so 1 is taken as well as VARIANT_TRUE, which is
    // -1, and both read back alike.
    use_combined_ = use != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetShieldDescriptionCount(int32_t* out) override {
    return HandOut(out, static_cast<int32_t>(descriptions_.size()));
  }
  HRESULT GetShieldDescription(int32_t index, BSTR* type, BSTR* description) override {
    // Both pointers are tested before the index, so a null pointer together with a bad index gives
    // E_POINTER.
    if (type == nullptr || description == nullptr) return E_POINTER;
    // With two descriptions, 0 and 1 are valid and 2 is out of range. The test for a negative
    // index comes first, so that the cast to size_t only sees values it keeps unchanged.
    if (index < 0 || static_cast<size_t>(index) >= descriptions_.size())
      return kErrorIndexOutOfRange;
    const auto& [key, text] = descriptions_[static_cast<size_t>(index)];
    // The type goes out first, and the description is not attempted when that fails.
    const HRESULT result = HandOut(type, key);
    return FAILED(result) ? result : HandOut(description, text);
  }
  HRESULT RemoveAllShieldDescriptions() override {
    // The count is 0 afterwards, so GetShieldDescription refuses whatever index it gets until
    // something is added again.
    descriptions_.clear();
    return S_OK;
  }
  HRESULT AddShieldDescription(LPCOLESTR type, LPCOLESTR description) override {
    // Appends without looking for an equal type, so duplicates stay as separate entries. An
    // entry's index is its place in the order of adding, and it holds until
    // RemoveAllShieldDescriptions.
    descriptions_.emplace_back(TextOf(type), TextOf(description));
    return S_OK;
  }

 private:
  std::u16string type_field_;
  std::u16string number_field_;
  std::u16string combined_field_;
  bool use_combined_ = false;
  std::vector<std::pair<std::u16string, std::u16string>> descriptions_;
};

// Names the fields that make up a street name, together with a priority. The names are kept as
// plain text and are not compared with a table's fields; one that was not put reads back as empty
// text.
class StreetNameFields final : public Implements<ComObject, IStreetNameFields> {
 public:
  HRESULT GetPrefixFieldName(BSTR* out) override { return HandOut(out, prefix_); }
  HRESULT PutPrefixFieldName(LPCOLESTR field) override { return Store(prefix_, TextOf(field)); }
  HRESULT GetPrefixTypeFieldName(BSTR* out) override { return HandOut(out, prefix_type_); }
  HRESULT PutPrefixTypeFieldName(LPCOLESTR field) override {
    return Store(prefix_type_, TextOf(field));
  }
  HRESULT GetStreetNameFieldName(BSTR* out) override { return HandOut(out, name_); }
  HRESULT PutStreetNameFieldName(LPCOLESTR field) override { return Store(name_, TextOf(field)); }
  HRESULT GetSuffixTypeFieldName(BSTR* out) override { return HandOut(out, suffix_type_); }
  HRESULT PutSuffixTypeFieldName(LPCOLESTR field) override {
    return Store(suffix_type_, TextOf(field));
  }
  HRESULT GetSuffixFieldName(BSTR* out) override { return HandOut(out, suffix_); }
  HRESULT PutSuffixFieldName(LPCOLESTR field) override { return Store(suffix_, TextOf(field)); }
  HRESULT GetPriority(int32_t* out) override { return HandOut(out, priority_); }
  HRESULT PutPriority(int32_t priority) override { return Store(priority_, priority); }
  HRESULT GetDirectionFieldName(BSTR* out) override { return HandOut(out, direction_); }
  HRESULT PutDirectionFieldName(LPCOLESTR field) override {
    return Store(direction_, TextOf(field));
  }
  HRESULT GetLanguageFieldName(BSTR* out) override { return HandOut(out, language_); }
  HRESULT PutLanguageFieldName(LPCOLESTR field) override { return Store(language_, TextOf(field)); }
  HRESULT GetFullNameFieldName(BSTR* out) override { return HandOut(out, full_name_); }
  HRESULT PutFullNameFieldName(LPCOLESTR field) override {
    return Store(full_name_, TextOf(field));
  }

 private:
  std::u16string prefix_;
  std::u16string prefix_type_;
  std::u16string name_;
  std::u16string suffix_type_;
  std::u16string suffix_;
  // Stays 0 until PutPriority, which takes negative numbers too.
  int32_t priority_ = 0;
  std::u16string direction_;
  std::u16string language_;
  std::u16string full_name_;
};

// Ties one network attribute to two field names, one for each direction along an edge.
class AttributeFieldMapping final : public Implements<ComObject, IAttributeFieldMapping> {
 public:
  HRESULT PutAttributeName(LPCOLESTR name) override { return Store(name_, TextOf(name)); }
  HRESULT GetAttributeName(BSTR* out) override { return HandOut(out, name_); }
  HRESULT PutFieldName(EdgeDirection direction, LPCOLESTR field) override {
    // FieldOf takes whatever is not kAlong for the opposite direction, so without this check an
    // invalid value would overwrite against_.
    if (!IsEdgeDirection(direction)) return E_INVALIDARG;
    return Store(FieldOf(direction), TextOf(field));
  }
  HRESULT GetFieldName(EdgeDirection direction, BSTR* out) override {
    if (!IsEdgeDirection(direction)) return E_INVALIDARG;
    // The two directions do not stand in for each other: after a put for kAlong alone, the other
    // direction still gives empty text.
    return HandOut(out, FieldOf(direction));
  }

 private:
  // Returns a reference, so that the put and the get share one choice of member. The direction
  // must have passed IsEdgeDirection.
  std::u16string& FieldOf(EdgeDirection direction) {
    return direction == EdgeDirection::kAlong ? along_ : against_;
  }

  std::u16string name_;
  std::u16string along_;
  std::u16string against_;
};

}  // namespace

// Pairs class ids with the functions that create the objects. The classes are local to this
// namespace block, so one that is not listed here cannot be created through the table.
std::vector<HostClass> DirectionsClasses() {
  return {{kNetworkSourceDirectionsClass, CreateComObject<SourceDirections>},
          {kStreetNameFieldsClass, CreateComObject<StreetNameFields>},
          {kShieldsClass, CreateComObject<Shields>},
          {kAttributeFieldMappingClass, CreateComObject<AttributeFieldMapping>}};
}

}  // namespace host
