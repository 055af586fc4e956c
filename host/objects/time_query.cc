// The time, zone and query objects with which a host asks for traffic at a moment.

#include "host/api/time_query.h"

#include "host/objects/classes.h"
#include "host/objects/host_object.h"

namespace host {
namespace {

// Being a double, it makes bias_ / kMinutesPerDay a floating-point division; an integer would turn
// every bias shorter than a day into 0.
constexpr double kMinutesPerDay = 1440;

class Time final : public Implements<ComObject, ITime, IClone> {
 public:
  HRESULT GetDate(double* out) override { return HandOut(out, date_); }
  HRESULT PutDate(double date) override { return Store(date_, date); }

  HRESULT Clone(IClone** out) override {
    return Answer(out, [&] {
      const auto copy = MakeCom<Time>();
      copy->date_ = date_;
      return copy.As<IClone>();
    });
  }
  HRESULT Assign(IClone* source) override {
    // The date is read through ITime, so the source may be another class that offers that
    // interface.
    return Perform([&] { date_ = Ask(ComPtr<IClone>(source).As<ITime>(), &ITime::GetDate); });
  }
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* out) override {
    return Answer(out, [&] {
      const auto time = ComPtr<IClone>(other).TryAs<ITime>();
      // An object without ITime is unequal, not an error. Two objects with the same date are equal
      // here but not in IsIdentical, which compares addresses.
      return time && Ask(time, &ITime::GetDate) == date_;
    });
  }
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) override {
    return Answer(out, [&] { return other == this; });
  }

 private:
  double date_ = 0;
};

class FixedTimeReference final : public Implements<ComObject, ITimeReference> {
 public:
  HRESULT GetBias(int32_t* out) override { return HandOut(out, bias_); }
  HRESULT PutBias(int32_t minutes) override { return Store(bias_, minutes); }
  HRESULT ToUtc(ITime* time) override {
    if (!time) return E_POINTER;
    // Changes the caller's object in place, so a second call shifts it again. With a bias of 60,
    // 1/24 of a day is taken off and 12:00 becomes 11:00.
    return Perform(
        [&] { ThrowIfFailed(time->PutDate(Ask(time, &ITime::GetDate) - bias_ / kMinutesPerDay)); });
  }

 private:
  int32_t bias_ = 0;
};

// Holds references, not copies: a ToUtc on the stored time also changes what the query holds. The
// query itself never applies the zone to the time.
class TimeQuery final : public Implements<ComObject, ITimeQuery> {
 public:
  HRESULT GetTimeReference(ITimeReference** out) override { return HandOut(out, zone_); }
  HRESULT PutTimeReference(ITimeReference* zone) override { return Store(zone_, zone); }
  HRESULT GetTime(ITime** out) override { return HandOut(out, time_); }
  HRESULT PutTime(ITime* time) override { return Store(time_, time); }

 private:
  ComPtr<ITimeReference> zone_;
  ComPtr<ITime> time_;
};

}  // namespace

std::vector<HostClass> TimeQueryClasses() {
  return {{kTimeClass, CreateComObject<Time>},
          {kFixedTimeReferenceClass, CreateComObject<FixedTimeReference>},
          {kTimeQueryClass, CreateComObject<TimeQuery>}};
}

}  // namespace host
