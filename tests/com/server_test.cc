/*
 * Drives the COM support layer as a client would: tear-off interfaces, exceptions turned into
 * codes, dispatch by name, class factories and the registration of a class map. The small class
 * Thing serves in turn as plain object, aggregated part, singleton and registered class. Lifetimes
 * are checked through LiveObjectCount, a count shared by the tests, so a reference leaked by one
 * test can upset a later one. The registration tests write keys and read them back through
 * Registered.
 */
#include <gmock/gmock.h>

#include <thread>

#include "base/exception.h"
#include "com/class_map.h"
#include "com/dispatch.h"
#include "platform/com/activation.h"
#include "platform/com/categories.h"
#include "platform/com/dispatch_operation.h"
#include "platform/com/stream.h"
#include "platform/registry.h"

namespace jvx {
namespace {

constexpr GUID kThingClass = MakeGuid("0A0B0C0D-00E1-00F2-ABCD-00000000000F");
constexpr GUID kCategory = MakeGuid("22222222-0000-0000-0000-000000000002");

// The identity can be replaced for a test that needs a barer class, and Guard is made public so
// that a test can throw through it directly.
class Thing final : public Implements<Unknown, IDocumentVersion> {
 public:
  static constexpr ClassIdentity kIdentity = {u"Thing", kThingClass, u"source", u"help"};
  explicit Thing(const ClassIdentity& identity = kIdentity) : Implements(identity) {}

  HRESULT GetDocumentVersion(wexoKelvatVersion* out) override { return HandOut(out, 1); }
  using Unknown::Guard;
};

struct IEdge : Extends<IDispatch> {
  static constexpr GUID kIid = MakeGuid("22222222-0000-0000-0000-000000000003");
  virtual HRESULT GetEID(int32_t* eid) = 0;
};
constexpr DispatchMember kEdgeMembers[] = {DispatchOperation<IEdge, &IEdge::GetEID>(u"EID")};

class Edge final : public Dispatch<IEdge> {
 public:
  explicit Edge(ClassInfoRecord& record) : Dispatch(Thing::kIdentity, record) {}
  HRESULT GetEID(int32_t* out) override { return HandOut(out, 42); }
};

// A missing key gives "(no key)", while a key without the named value gives an empty text, so the
// two cases stay apart in the expectations. An empty name reads the key's default value.
std::u16string Registered(const std::u16string& path, std::u16string_view name = {}) {
  const auto key = RegistryKey(RegistryRoot::kClassesRoot).Open(path);
  if (!key) return u"(no key)";
  const auto value = key->QueryValue(name);
  return value ? value->AsString().value() : u"";
}

TEST(Unknown, TearOffsAreSeparateAndKeepTheirOwnerAlive) {
  auto thing = MakeCom<Thing>();
  auto first = thing.As<IClassID>();
  auto second = thing.As<IClassID>();
  // Each request makes a new tear-off, so comparing interface pointers does not show whether two
  // belong to one object; IsSameObject does.
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsSameObject(first.get(), thing.get()));
  EXPECT_EQ(thing.As<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(GUID_NULL), S_OK);

  // The order matters: with the owner's own pointer and one tear-off gone, the second tear-off
  // alone has to keep the object alive and still answer for it.
  thing = nullptr;
  first = nullptr;
  EXPECT_EQ(Ask(second, &IClassID::GetCLSID), kThingClass);
  EXPECT_EQ(LiveObjectCount(), 1);
  second = nullptr;
  EXPECT_EQ(LiveObjectCount(), 0);
}

TEST(Unknown, AClassWithoutIdentifierOrErrorSource) {
  // The identifier, source and help text stay unset. The object then does not offer
  // ISupportErrorInfo, reports GUID_NULL as its class and has no ProgID to give.
  static constexpr ClassIdentity kBare = {.name = u"Bare"};
  const auto thing = MakeCom<Thing>(kBare);
  EXPECT_FALSE(thing.TryAs<ISupportErrorInfo>());
  EXPECT_EQ(Ask(thing.As<IClassID>(), &IClassID::GetCLSID), GUID_NULL);
  Bstr prog_id;
  EXPECT_EQ(thing.As<IClassID>()->GetProgID(prog_id.Put()), E_FAIL);
}

TEST(Guard, TurnsEveryExceptionIntoACodeAndErrorInformation) {
  const auto thing = MakeCom<Thing>();
  const auto run = [&](auto exception) {
    // The exception is thrown as its own static type, so even a plain int reaches Guard, which
    // answers E_FAIL for it.
    return thing->Guard([&]() -> HRESULT { throw exception; });
  };

  EXPECT_EQ(run(std::bad_alloc()), E_OUTOFMEMORY);
  EXPECT_EQ(run(CNotSupportedException()), E_UNEXPECTED);
  EXPECT_EQ(run(7), E_FAIL);
  EXPECT_EQ(run(CIMExceptionEx(ErrorCode::kBadValue, u"LANES", u"No number")), E_INVALIDARG);
  EXPECT_EQ(run(ComError(E_ABORT)), E_ABORT);  // has no description, so the last one stays

  ComPtr<IErrorInfo> info;
  // The error object belongs to the calling thread, and GetErrorInfo takes it away, so it is
  // fetched once and then asked for each part. Its description joins the message and the context
  // of the CIMExceptionEx thrown above; source and help file come from Thing's identity.
  ASSERT_EQ(GetErrorInfo(info.Put()), S_OK);
  EXPECT_EQ(Ask(info, &IErrorInfo::GetDescription), u"No number (LANES)");
  EXPECT_EQ(Ask(info, &IErrorInfo::GetSource), u"source");
  EXPECT_EQ(Ask(info, &IErrorInfo::GetHelpFile), u"help");
  EXPECT_EQ(Ask(info, &IErrorInfo::GetGUID), MakeGuid("D9CAB491-3F69-11D1-B095-0000F8780820"));
}

TEST(Dispatch, InvokesByNameAndSharesTypeInformationWhileItIsUsed) {
  ClassInfoRecord record(kEdgeMembers);
  auto edge = MakeCom<Edge>(record).As<IDispatch>();
  // This record was given no coclass identifier, so the object does not offer IProvideClassInfo;
  // with_coclass below shows the other case.
  EXPECT_FALSE(edge.TryAs<IProvideClassInfo>());

  // The member is declared as EID, so finding it under this spelling shows that the lookup ignores
  // case.
  const LPCOLESTR name = u"eid";
  DISPID id = 0;
  DISPPARAMS none;
  Variant result;
  EXPECT_EQ(edge->GetIDsOfNames(kCategory, &name, 1, 0, &id), E_INVALIDARG);
  ASSERT_EQ(edge->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
  ASSERT_EQ(edge->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.ToInt32(), 42);
  // Index 0 is the one that exists. The bad index is reported even though the out pointer is null.
  EXPECT_EQ(edge->GetTypeInfo(1, 0, nullptr), DISP_E_BADINDEX);

  const auto info = Ask(edge, &IDispatch::GetTypeInfo, 0, 0);
  // A second object made from the same record gets the same type information, because edge still
  // uses it.
  EXPECT_EQ(Ask(MakeCom<Edge>(record), &IDispatch::GetTypeInfo, 0, 0), info);
  edge = nullptr;
  // With edge gone the record makes new type information. Here info still holds the old one, so
  // its address cannot be reused and the comparison is meaningful.
  EXPECT_NE(Ask(MakeCom<Edge>(record), &IDispatch::GetTypeInfo, 0, 0), info);

  ClassInfoRecord with_coclass(kEdgeMembers, kThingClass);
  const auto provider = MakeCom<Edge>(with_coclass).As<IProvideClassInfo>();
  EXPECT_EQ(Ask(Ask(provider, &IProvideClassInfo::GetClassInfo), &ITypeInfo::GetGuid), kThingClass);
}

TEST(ClassFactory, AggregatesOnlyWhenAskedForTheInnerUnknown) {
  ClassFactory<Thing> factory;
  const auto outer = MakeCom<Thing>();
  void* refused = nullptr;
  EXPECT_EQ(factory.CreateInstance(outer.get(), IDocumentVersion::kIid, &refused),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);
  // The one object is outer: the refused call left nothing behind, and the factory on the stack is
  // not counted.
  EXPECT_EQ(LiveObjectCount(), 1);

  ComPtr<IUnknown> inner;
  ASSERT_EQ(factory.CreateInstance(outer.get(), IUnknown::kIid, inner.PutVoid()), S_OK);
  EXPECT_FALSE(IsSameObject(inner.get(), outer.get()));
  // Its interfaces belong to the outer object: they count it and answer for it.
  ComPtr<IDocumentVersion> part;
  ASSERT_EQ(inner->QueryInterface(IDocumentVersion::kIid, part.PutVoid()), S_OK);
  // The part has an IDocumentVersion of its own, different from outer's, yet its identity is that
  // of outer.
  EXPECT_NE(static_cast<IUnknown*>(part.get()), outer.As<IDocumentVersion>().get());
  EXPECT_TRUE(IsSameObject(part.get(), outer.get()));
  // One reference is the variable outer and the other is part. The inner unknown keeps its own
  // count and adds nothing here.
  EXPECT_EQ(outer->reference_count(), 2u);
  part = nullptr;
  inner = nullptr;
  EXPECT_EQ(LiveObjectCount(), 1);
}

TEST(SingletonClassFactory, KeepsOneInstanceForEachThreadUntilItIsUnused) {
  // The map owns the factory, and factory below is a plain reference into it, so the map has to
  // outlive every call made through it.
  const ClassMapEntry map[] = {MakeClassMapEntry<Thing>(
      {}, MakeCom<SingletonClassFactory<Thing>>([] { return MakeCom<Thing>(); }))};
  IClassFactory& factory = *map[0].class_object;
  const auto create = [&] {
    ComPtr<IUnknown> object;
    EXPECT_EQ(factory.CreateInstance(nullptr, IUnknown::kIid, object.PutVoid()), S_OK);
    return object;
  };

  void* refused = nullptr;
  EXPECT_EQ(factory.CreateInstance(&factory, IUnknown::kIid, &refused), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory.CreateInstance(nullptr, IStream::kIid, &refused), E_NOINTERFACE);
  // A request refused for its interface must not leave an instance behind, or the module could
  // never be unloaded.
  EXPECT_EQ(LiveObjectCount(), 0);

  ComPtr<IUnknown> mine = create();
  // The worker gets an instance of its own while mine is alive. It also calls CanUnloadNow itself,
  // and the checks after the join show that this left the instance of the main thread in place.
  std::thread([&] {
    EXPECT_NE(create(), mine);
    CanUnloadNow(map);
  }).join();
  EXPECT_EQ(CanUnloadNow(map), S_FALSE);
  EXPECT_EQ(create(), mine);

  // With no client left, the server lock alone answers S_FALSE; once it is released the module may
  // go.
  mine = nullptr;
  factory.LockServer(true);
  EXPECT_EQ(CanUnloadNow(map), S_FALSE);
  factory.LockServer(false);
  EXPECT_EQ(CanUnloadNow(map), S_OK);
}

// Each test starts from a cleared registry. The expected texts are spelled out here instead of
// being built from Thing's identity, except for the category, so a change in formatting shows up.
class Registration : public ::testing::Test {
 protected:
  Registration() { ClearRegistry(); }

  const std::u16string clsid_ = u"{0A0B0C0D-00E1-00F2-ABCD-00000000000F}";
  const std::u16string key_ = u"CLSID\\" + clsid_;
  const std::u16string prog_id_ = u"wexoDataSourcesFile.Thing";
  std::vector<ClassMapEntry> map_ = {MakeClassMapEntry<Thing>({kCategory})};
};

TEST_F(Registration, WritesACleanSetOfKeysAndRemovesIt) {
  // Unregistering what was never registered counts as success.
  EXPECT_EQ(UnregisterClassMap(map_), S_OK);
  ASSERT_EQ(RegisterClassMap(map_), S_OK);
  // What an earlier registration, perhaps by another library, left beside the keys goes.
  const RegistryKey root(RegistryRoot::kClassesRoot);
  root.Create(key_ + u"\\Stale");
  root.Create(key_ + u"\\InprocServer32")->SetValue(u"Stale", RegistryValue::Dword(1));
  // This value points the class at a foreign ProgID. Registering again has to follow it and remove
  // both other.Thing.1 and other.Thing, which is why the two keys are created below.
  root.Create(key_ + u"\\ProgID")->SetValue(u"", RegistryValue::String(u"other.Thing.1"));
  root.Create(u"other.Thing\\CLSID");
  root.Create(u"other.Thing.1");
  map_[0].extended_errors = kCategory;
  ASSERT_EQ(RegisterClassMap(map_), S_OK);

  // Pairs of a key and its default value. An empty text means that the key exists without a
  // default text, as for the categories, whose mere presence says enough.
  const std::pair<std::u16string, std::u16string> kExpected[] = {
      {key_, prog_id_},
      {key_ + u"\\Stale", u"(no key)"},
      {key_ + u"\\ProgID", prog_id_ + u".1"},
      {key_ + u"\\VersionIndependentProgID", prog_id_},
      {key_ + u"\\TypeLib", u"{1CE6AC65-43F5-4529-8FC0-D7ED298E4F1A}"},
      {key_ + u"\\Implemented Categories\\" + FormatGuid(kCategory), u""},
      {key_ + u"\\Implemented Categories\\" + FormatGuid(CATID_Programmable), u""},
      {key_ + u"\\ExtendedErrors\\" + FormatGuid(kCategory), u"Error Lookup Service"},
      {prog_id_ + u"\\CLSID", clsid_},
      {prog_id_ + u"\\CurVer", prog_id_ + u".1"},
      {prog_id_ + u".1", prog_id_},
      {prog_id_ + u".1\\CLSID", clsid_},
  };
  for (const auto& [path, text] : kExpected) EXPECT_EQ(Registered(path), text);
  EXPECT_EQ(Registered(key_ + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_FALSE(root.Open(key_ + u"\\InprocServer32")->QueryValue(u"Stale"));
  EXPECT_EQ(Registered(u"other.Thing"), u"(no key)");
  EXPECT_EQ(Registered(u"other.Thing.1"), u"(no key)");
  EXPECT_EQ(Ask(MakeCom<Thing>().As<IClassID>(), &IClassID::GetProgID), prog_id_ + u".1");

  ASSERT_EQ(UnregisterClassMap(map_), S_OK);
  // The same list is walked again, so every key written above has to be gone, the parents
  // included.
  for (const auto& [path, text] : kExpected) EXPECT_EQ(Registered(path), u"(no key)");
}

TEST_F(Registration, ACategoryEntryIsDescribedButServesNoClass) {
  // The entry now describes a category under the class's name and no longer offers the class, so
  // GetClassObject refuses it although the identifier is in the map.
  map_[0].category_only = true;
  void* object = nullptr;
  EXPECT_EQ(GetClassObject(map_, kThingClass, IUnknown::kIid, &object), CLASS_E_CLASSNOTAVAILABLE);

  const std::u16string category = u"Component Categories\\" + FormatGuid(kCategory);
  ASSERT_EQ(RegisterClassMap(map_), S_OK);
  EXPECT_EQ(Registered(category, u"409"), u"Thing");
  ASSERT_EQ(UnregisterClassMap(map_), S_OK);
  EXPECT_EQ(Registered(category), u"(no key)");
}

TEST_F(Registration, FailsWithoutACategoriesManager) {
  // While this local lives, the categories manager resolves to a memory stream, which cannot
  // manage categories. It needs a name, since a temporary would end before the calls below.
  const ClassRegistration broken(CLSID_StdComponentCategoriesMgr,
                                 MakeClassObject(CreateComObject<MemoryStream>));
  EXPECT_EQ(RegisterClassMap(map_), SELFREG_E_CLASS);
  EXPECT_EQ(UnregisterClassMap(map_), E_FAIL);
}

}  // namespace
}  // namespace jvx
