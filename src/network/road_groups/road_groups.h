// A road group is a class of roads with one value, its speed. A network has two sets of them: the
// default one, as stored, and the working one, which the host may edit.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counted.h"

namespace jvx {

// Every answer is empty for a group that is not below the count.
class CRoadGroupsInfoI {
 public:
  virtual ~CRoadGroupsInfoI() = default;

  virtual uint32_t GetCount() const = 0;
  virtual std::optional<float> GetValue(uint32_t group) const = 0;
  // Valid until the name is changed.
  virtual std::u16string_view GetName(uint32_t group) const = 0;
  // The text that selects the group's roads, in a set that has such texts.
  virtual std::optional<std::u16string_view> GetQuery(uint32_t group) const = 0;
};

// Both answer false for a group that is not below the count.
class CRoadGroupsInfoEditorI : public CRoadGroupsInfoI {
 public:
  virtual bool SetValue(uint32_t group, float value) = 0;
  // False too in a set whose names are fixed.
  virtual bool SetName(uint32_t group, std::u16string_view name) = 0;
};

// A set in memory, without query texts.
class CRoadGroupsInfoImpl : public CRoadGroupsInfoEditorI {
 public:
  struct Group {
    float value = 1;
    std::u16string name = {};
  };

  explicit CRoadGroupsInfoImpl(std::vector<Group> groups = {}) : groups_(std::move(groups)) {}

  uint32_t GetCount() const override { return static_cast<uint32_t>(groups_.size()); }
  std::optional<float> GetValue(uint32_t group) const override;
  std::u16string_view GetName(uint32_t group) const override;
  std::optional<std::u16string_view> GetQuery(uint32_t) const override { return std::nullopt; }
  bool SetValue(uint32_t group, float value) override;
  bool SetName(uint32_t group, std::u16string_view name) override;

  // Both leave every group with the value 1 and no name.
  void SetCount(uint32_t count) { groups_.assign(count, {}); }
  void ResetValues() { SetCount(GetCount()); }

 private:
  std::vector<Group> groups_;
};

// The values and names of any set.
Counted<CRoadGroupsInfoImpl> CopyRoadGroups(const CRoadGroupsInfoI& source);

// Remembers whether two sets had the same values when it last looked. NaN equals nothing, and
// groups that only the second set has do not count.
class CRoadGroupsComparer {
 public:
  CRoadGroupsComparer(Counted<CRoadGroupsInfoI> first, Counted<CRoadGroupsInfoI> second)
      : first_(std::move(first)), second_(std::move(second)) {
    Compare();
  }

  // Looks again.
  void Compare();
  bool AreEqual() const { return equal_; }

 private:
  Counted<CRoadGroupsInfoI> first_;
  Counted<CRoadGroupsInfoI> second_;
  bool equal_ = true;
};

}  // namespace jvx
