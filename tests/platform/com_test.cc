/*
 * Exercises the COM layer through one small object, Scaler, which is asked for its interfaces,
 * aggregated, made through the class table and finally called by name through type information.
 * The tests between cover the values that such calls carry: strings that reuse their memory,
 * variants that change type, and copies that own what they hold. Reference counts are compared
 * exactly, so a temporary pointer kept alive in a test changes what it expects.
 */
#include <gmock/gmock.h>

#include "platform/com/activation.h"
#include "platform/com/calls.h"
#include "platform/com/dispatch_operation.h"
#include "platform/com/safe_array.h"
#include "platform/com/stream.h"

namespace {

using ::testing::ElementsAre;

struct IScale : IUnknown {
  static constexpr GUID kIid = MakeGuid("11111111-0000-0000-0000-000000000001");
  virtual HRESULT Scale(int32_t factor, double value, double* product) = 0;
};

// Scaler lists only this interface; the extension is what makes it answer for IScale too.
struct IScale2 : Extends<IScale> {
  static constexpr GUID kIid = MakeGuid("11111111-0000-0000-0000-000000000002");
  virtual HRESULT Greet(LPCOLESTR name, BSTR* greeting) = 0;
  virtual HRESULT Refuse(IScale* other) = 0;
};

class Scaler final : public Implements<ComObject, IScale2> {
 public:
  HRESULT Scale(int32_t factor, double value, double* out) override {
    return HandOut(out, factor * value);
  }
  HRESULT Greet(LPCOLESTR name, BSTR* out) override {
    return HandOut(out, u"Hello " + std::u16string(TextOf(name)));
  }
  // Fails only when it is handed the object itself, which gives the dispatch test a call that
  // fails inside the method.
  HRESULT Refuse(IScale* other) override { return other == this ? E_ABORT : S_OK; }
};

TEST(ComObject, AnswersForListedAndExtendedInterfacesWithOneIdentity) {
  const auto object = MakeCom<Scaler>();
  EXPECT_EQ(Ask(object.As<IScale>(), &IScale::Scale, 3, 1.5), 4.5);
  EXPECT_TRUE(IsSameObject(object.As<IScale>().get(), object.As<IScale2>().get()));
  EXPECT_FALSE(object.TryAs<IStream>());
  EXPECT_EQ(object->QueryInterface(IScale::kIid, nullptr), E_POINTER);
  // The pointers that As returned above were temporaries, so only `object` still holds a
  // reference.
  EXPECT_EQ(object->reference_count(), 1u);
}

TEST(ComObject, DelegatesToItsOuterObjectWhenAggregated) {
  const auto outer = MakeCom<MemoryStream>();
  ComPtr<IUnknown> inner;
  // An outer object has to receive the inner object's own IUnknown, so asking for another
  // interface while aggregating is refused.
  EXPECT_EQ(CreateComObject<Scaler>(outer.get(), IScale::kIid, inner.PutVoid()),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(CreateComObject<Scaler>(outer.get(), IUnknown::kIid, inner.PutVoid()), S_OK);

  // Counted on the outer object, which makes 2 with `outer` itself, while `inner` adds nothing
  // there. Declared last, `part` is released first, while the inner object that it points into
  // still lives.
  const auto part = inner.As<IScale>();
  EXPECT_EQ(outer->reference_count(), 2u);
  // Scaler has no IStream: the question is passed on to the outer stream, which answers it.
  EXPECT_TRUE(part.TryAs<IStream>());
}

TEST(ClassTable, TheLatestRegistrationHoldsWhileItLives) {
  constexpr GUID kClass = MakeGuid("11111111-0000-0000-0000-0000000000AA");
  const auto create = [&] {
    ComPtr<IScale> object;
    return CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IScale::kIid, object.PutVoid());
  };
  EXPECT_EQ(create(), REGDB_E_CLASSNOTREG);
  const ClassRegistration first(kClass, MakeClassObject(CreateComObject<Scaler>));
  {
    const ClassRegistration second(kClass, MakeClassObject(CreateComObject<MemoryStream>));
    // The class is found but its object lacks IScale, which shows that the second registration
    // answered and not the first.
    EXPECT_EQ(create(), E_NOINTERFACE);
  }
  EXPECT_EQ(create(), S_OK);
}

TEST(Bstr, ReusesItsMemoryForATextThatFits) {
  BSTR text = SysAllocString(u"a long text");
  const char16_t* first = text;
  // The new text, the last 4 of 11 characters, lies inside the string being overwritten, so the
  // copy has to cope with overlap.
  ASSERT_TRUE(SysReAllocString(&text, TextOf(text).substr(7)));
  EXPECT_EQ(TextOf(text), u"text");
  // 10 characters fit the 11 first allocated although the text now has 4: the room counts, not the
  // current length.
  ASSERT_TRUE(SysReAllocString(&text, u"longer one"));
  EXPECT_EQ(text, first);
  // 18 characters do not fit, so the string may move, and `first` is not compared again.
  ASSERT_TRUE(SysReAllocString(&text, u"the longest of all"));
  EXPECT_EQ(SysStringLen(text), 18u);
  SysFreeString(text);
}

TEST(Variant, ChangesType) {
  // Halves round to the even neighbour (2.5 to 2, 3.5 to 4), true is -1 as a number, and a nonzero
  // number such as 0.1 is true. A float's text is that of its own precision, "0.1", not the longer
  // digits it has as a double.
  const std::pair<Variant, Variant> kCases[] = {
      {Variant(u" 2.5"), Variant(2.5f)}, {Variant(0.1), Variant(true)},
      {Variant(true), Variant(-1.0)},    {Variant(2.5), Variant(2)},
      {Variant(3.5), Variant(4)},        {Variant(), Variant(0)},
      {Variant(0.1f), Variant(u"0.1")},  {Variant(u"False"), Variant(false)},
      {Variant(7), Variant::Date(7)},    {Variant(), Variant(u"")},
  };
  for (const auto& [from, to] : kCases) {
    EXPECT_TRUE(from.ChangeType(to.vt) == to) << from.vt << " to " << to.vt;
  }

  const std::tuple<Variant, VARTYPE, HRESULT> kFailures[] = {
      {Variant::Null(), VT_R8, DISP_E_TYPEMISMATCH},
      {Variant(u"2x"), VT_I4, DISP_E_TYPEMISMATCH},
      {Variant(3e9), VT_I4, DISP_E_OVERFLOW},
      {Variant(1e300), VT_R4, DISP_E_OVERFLOW},
  };
  // Taken by value, because the conversion writes into its own source; a failed one has to leave
  // that as it was.
  for (auto [value, type, result] : kFailures) {
    const Variant before = value;
    EXPECT_EQ(VariantChangeType(&value, &value, type), result);
    EXPECT_TRUE(value == before);
  }
}

TEST(Variant, ACopyOwnsItsArrayAndItsReference) {
  const int32_t kElements[] = {4, -1};
  Variant array{std::span(kElements)};
  const Variant copy = array;
  array = Variant(1);
  EXPECT_THAT(SafeArrayLock(copy).elements(), ElementsAre(4, -1));
  // `array` holds the number 1 by now, so there is no array to lock.
  EXPECT_THROW(SafeArrayLock{array}, ComError);

  const auto object = MakeCom<Scaler>();
  Variant holder(object.get());
  // Copying onto itself must not drop the reference before it is taken again; `object` and
  // `holder` make 2.
  ASSERT_EQ(VariantCopy(&holder, &holder), S_OK);
  EXPECT_EQ(object->reference_count(), 2u);
}

TEST(TypeInfo, InvokesByNameWithConvertedArguments) {
  static constexpr DispatchMember kMembers[] = {
      DispatchOperation<IScale2, &IScale::Scale>(u"Scale"),
      DispatchOperation<IScale2, &IScale2::Greet>(u"Greet"),
      DispatchOperation<IScale2, &IScale2::Refuse>(u"Refuse")};
  const auto info = MakeTypeInfo(IScale2::kIid, kMembers);
  const auto object = MakeCom<Scaler>().As<IScale2>();

  Variant result;
  EXCEPINFO exception;
  // Starts at a value that no argument here has as its index, so an index left unwritten shows.
  uint32_t bad_argument = 9;
  // Takes the arguments last first, as DISPPARAMS holds them. A name that is not found ends the
  // call with the error of the look-up.
  const auto invoke = [&](LPCOLESTR name, std::vector<Variant> reversed) {
    DISPID id = 0;
    if (const HRESULT found = info->GetIDsOfNames(&name, 1, &id); FAILED(found)) return found;
    std::vector<VARIANT> lent(reversed.begin(), reversed.end());
    DISPPARAMS parameters = {lent.data(), static_cast<uint32_t>(lent.size())};
    return info->Invoke(object.get(), id, DISPATCH_METHOD, &parameters, result.Put(), &exception,
                        &bad_argument);
  };

  // The factor is 3.2, converted to 3, and the value is the text "1.5", so the product is 4.5.
  EXPECT_EQ(invoke(u"SCALE", {Variant(u"1.5"), Variant(3.2)}), S_OK);
  EXPECT_EQ(result.ToDouble(), 4.5);
  EXPECT_EQ(invoke(u"Greet", {Variant(7)}), S_OK);
  EXPECT_EQ(result.text(), u"Hello 7");
  // A failure of the method itself is reported as an exception, with the method's own result in
  // scode.
  EXPECT_EQ(invoke(u"Refuse", {Variant(object.get())}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_ABORT);
  EXPECT_EQ(invoke(u"Scale", {Variant(1), Variant(u"x")}), DISP_E_TYPEMISMATCH);
  // The index counts in the reversed array, where u"x", the first parameter, stands at 1.
  EXPECT_EQ(bad_argument, 1u);
  EXPECT_EQ(invoke(u"Scale", {}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(invoke(u"Missing", {}), DISP_E_UNKNOWNNAME);
}

}  // namespace
