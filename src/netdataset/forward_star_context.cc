/*
 * Keeps the ids of attributes and the attribute objects in two parallel vectors, so a search by id
 * makes no COM call. Adding reads the id once and appends to both vectors; removing and clearing
 * act on both too, so one index means the same attribute in each. Access by index goes through one
 * shared check that throws.
 */
#include "netdataset/forward_star_context.h"

#include <algorithm>

#include "platform/com/calls.h"
#include "platform/com/com_error.h"

namespace jvx {

void CAttributesCollection::CheckIndex(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(ids_.size())) ThrowComError(E_INVALIDARG);
}

int32_t CAttributesCollection::GetId(int32_t index) const {
  CheckIndex(index);
  return ids_[index];
}

ComPtr<INetworkAttribute> CAttributesCollection::GetAttribute(int32_t index) const {
  CheckIndex(index);
  return attributes_[index];
}

int32_t CAttributesCollection::IndexOf(int32_t id) const {
  const auto found = std::find(ids_.begin(), ids_.end(), id);
  return found == ids_.end() ? -1 : static_cast<int32_t>(found - ids_.begin());
}

void CAttributesCollection::Add(ComPtr<INetworkAttribute> attribute) {
  if (!attribute) ThrowComError(E_POINTER);
  const int32_t id = Ask(attribute, &INetworkAttribute::GetID);
  // Neither vector has grown before the id is known, so a failing GetID leaves the list unchanged.
  ids_.push_back(id);
  attributes_.push_back(std::move(attribute));
}

void CAttributesCollection::RemoveAt(int32_t index) {
  CheckIndex(index);
  ids_.erase(ids_.begin() + index);
  attributes_.erase(attributes_.begin() + index);
}

void CAttributesCollection::RemoveAll() {
  ids_.clear();
  attributes_.clear();
}

}  // namespace jvx
