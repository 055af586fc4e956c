/*
 * Keeps road groups in a vector whose index is the group number, copies any set into such a
 * vector, and compares two sets by value.
 */
#include "network/road_groups/road_groups.h"

#include "base/exception.h"

namespace jvx {

std::optional<float> CRoadGroupsInfoImpl::GetValue(uint32_t group) const {
  if (group >= groups_.size()) return std::nullopt;
  return groups_[group].value;
}

std::u16string_view CRoadGroupsInfoImpl::GetName(uint32_t group) const {
  if (group >= groups_.size()) return {};
  return groups_[group].name;
}

bool CRoadGroupsInfoImpl::SetValue(uint32_t group, float value) {
  if (group >= groups_.size()) return false;
  groups_[group].value = value;
  return true;
}

bool CRoadGroupsInfoImpl::SetName(uint32_t group, std::u16string_view name) {
  if (group >= groups_.size()) return false;
  groups_[group].name = name;
  return true;
}

Counted<CRoadGroupsInfoImpl> CopyRoadGroups(const CRoadGroupsInfoI& source) {
  std::vector<CRoadGroupsInfoImpl::Group> groups;
  for (uint32_t i = 0; i < source.GetCount(); ++i) {
    const std::optional<float> value = source.GetValue(i);
    // An empty value below the count fails the whole copy, so no group is dropped and the numbers
    // stay the same.
    ThrowExceptionIfFalse(value.has_value());
    groups.push_back({*value, std::u16string(source.GetName(i))});
  }
  return MakeCounted<CRoadGroupsInfoImpl>(std::move(groups));
}

void CRoadGroupsComparer::Compare() {
  equal_ = true;
  // Stops at the first difference. If the first set has three groups and the second two, group 2
  // compares a value with an empty answer, which is unequal.
  for (uint32_t i = 0; equal_ && i < first_->GetCount(); ++i) {
    equal_ = first_->GetValue(i) == second_->GetValue(i);
  }
}

}  // namespace jvx
