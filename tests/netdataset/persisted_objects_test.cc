// The description objects that the host keeps in its documents: attributes, their parameters and
// arrays of them, speed groups and sources.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/ole_date.h"
#include "com/host_objects.h"
#include "com/module_state.h"
#include "com/result_of.h"
#include "host/api/errors.h"
#include "host/core/persistence.h"
#include "host/core/services.h"
#include "host/objects/classes.h"
#include "host/objects/serialization.h"
#include "kit/network/drawing.h"
#include "netdataset/attribute_names.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/network_attribute.h"
#include "netdataset/network_source.h"
#include "netdataset/parameter_array.h"
#include "netdataset/seen_network.h"
#include "netdataset/speed_group.h"
#include "network/level/level.h"
#include "network/open_network.h"
#include "platform/com/activation.h"
#include "plugin/failing_allocations.h"

namespace jvx {
namespace {

using ::testing::ElementsAre;

// The library's own classes, served as the library would serve them to the host.
class PersistedObjects : public ::testing::Test {
 protected:
  // Runs once for the suite, before a test asks CreateHostInstance for a property set or for
  // directions.
  static void SetUpTestSuite() { host::RegisterHostClasses(); }
  // Makes each test a leak check as well. The locals of the test body are gone by now, but the
  // fixture's members still live, so neither the registrations nor the speed tables of
  // PushedSpeeds may add to the count.
  void TearDown() override { EXPECT_EQ(LiveObjectCount(), 0); }

  // As members, the registrations last through the test body and its TearDown.
  ClassRegistration parameters_ = ServeLibraryClass<JVXNetworkAttributeParameter>();
  ClassRegistration arrays_ = ServeLibraryClass<JVXNetworkAttributeParameterArray>();
  ClassRegistration attributes_ = ServeLibraryClass<JVXNetworkAttribute>();
  ClassRegistration sources_ = ServeLibraryClass<JVXNetworkSource>();
};

// The parameter has the type VT_R4 and general usage. The fallback is its default value, which is
// kept apart from the current value, so the two can differ.
ComPtr<INetworkAttributeParameter2> Speed(std::u16string_view name, float value, float fallback) {
  return MakeCom<JVXNetworkAttributeParameter>(name, VT_R4, Variant(value), Variant(fallback),
                                               NetworkParameterUsageType::kGeneral)
      .As<INetworkAttributeParameter2>();
}

// The array holds the very objects passed in, not copies, so a later change to a parameter shows
// in the array too.
ComPtr<IArray> ArrayOf(const std::vector<ComPtr<INetworkAttributeParameter2>>& parameters) {
  const auto array = MakeCom<JVXNetworkAttributeParameterArray>().As<IArray>();
  for (const auto& parameter : parameters) EXPECT_EQ(array->Add(parameter.get()), S_OK);
  return array;
}

// Folds the result code into the answer, so that a test can compare a single Variant. Any result
// but S_OK, S_FALSE included, comes back as a 32-bit integer in place of the value.
Variant Describe(const ComPtr<IGPDescribe>& object, std::u16string_view name) {
  Variant value;
  const HRESULT result = object->GetValue(std::u16string(name).c_str(), value.Put());
  if (result != S_OK) return Variant(static_cast<int32_t>(result));
  return value;
}

// The version is that of the document and decides which layout an object writes. Passing true to
// Save also clears the dirty mark, and the rewind lets the caller load from the returned stream at
// once.
ComPtr<DocumentStream> Saved(const ComPtr<IPersistStream>& object,
                             wexoKelvatVersion version = kCurrentKelvatVersion) {
  auto stream = MakeCom<DocumentStream>(version);
  EXPECT_EQ(object->Save(stream.get(), true), S_OK);
  stream->Rewind();
  return stream;
}

std::vector<uint8_t> Bytes(const ComPtr<DocumentStream>& stream) {
  return {stream->bytes().begin(), stream->bytes().end()};
}

// Codes without a name are treated in two ways: unit and variant types answer a placeholder or an
// empty string, while element, usage and source types throw.
TEST(AttributeNames, NameUnitsTypesAndTheBuiltinDefinitions) {
  EXPECT_EQ(UnitName(21), u"Minutes");
  EXPECT_EQ(UnitName(23), u"Days");
  EXPECT_EQ(UnitName(2), u"Unknown");
  EXPECT_EQ(UnitName(30), u"Unknown");
  // An array of a named type gets brackets after the name, but an array of objects is still plain
  // Object.
  EXPECT_EQ(VarTypeName(VT_R8 | VT_ARRAY), u"Double[]");
  EXPECT_EQ(VarTypeName(VT_UNKNOWN | VT_ARRAY), u"Object");
  EXPECT_EQ(VarTypeName(20), u"");  // a 64-bit integer has no name
  EXPECT_EQ(ElementTypeName(3), u"wexoNETTurn");
  // The refusals differ in their code: element and usage types give E_UNEXPECTED, source types
  // give E_FAIL.
  EXPECT_EQ(RESULT_OF(ElementTypeName(0)), E_UNEXPECTED);
  EXPECT_EQ(RESULT_OF(UsageTypeName(4)), E_UNEXPECTED);
  EXPECT_EQ(RESULT_OF(SourceTypeName(5)), E_FAIL);

  std::vector<std::u16string> names;
  for (const AttributeDefinition& definition : BuiltinAttributeDefinitions()) {
    names.push_back(definition.name);
  }
  EXPECT_THAT(names, ElementsAre(u"Length", u"TrafficTime", u"Time", u"RoadClass", u"Hierarchy",
                                 u"TimeZoneID"));
  // The indexes rest on the order just checked, in which TrafficTime is 1 and Time is 2.
  const AttributeDefinition& time = BuiltinAttributeDefinitions()[2];
  const AttributeDefinition& traffic_time = BuiltinAttributeDefinitions()[1];
  EXPECT_TRUE(time.use_by_default);
  EXPECT_FALSE(traffic_time.use_by_default);
  // The two time attributes share the factor, but Time alone of the pair is used by default.
  EXPECT_EQ(time.factor, traffic_time.factor);
  EXPECT_EQ(time.units, 21u);
  EXPECT_EQ(RestrictionAttributeTemplate().data_type, 3u);
  EXPECT_EQ(kMinimumQueryTime, OleDateFromParts({.year = 100, .month = 1, .day = 1}));
  EXPECT_EQ(kMaximumQueryTime,
            OleDateFromParts(
                {.year = 9999, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 59}));
  // OLE dates count in days, so 1/86400 is the length of one second. A value smaller than the
  // bound by that little is refused, while the bound itself is accepted.
  EXPECT_FALSE(IsQueryTime(kMinimumQueryTime - 1.0 / 86400));
  EXPECT_TRUE(IsQueryTime(kMinimumQueryTime));
}

TEST_F(PersistedObjects, AParameterConvertsItsValueAndRefusesFixedFields) {
  const auto parameter = Speed(u"Motorway", 1, 1);
  // A value put in is converted to the parameter's own type, so the text 2.5 reads back as a
  // VT_R4. Text that is no number is refused with the conversion's error.
  EXPECT_EQ(parameter->PutValue(Variant(u"2.5")), S_OK);
  const Variant value = Ask(parameter, &INetworkAttributeParameter::GetValue);
  EXPECT_EQ(value.vt, VT_R4);
  EXPECT_EQ(value.fltVal, 2.5f);
  EXPECT_EQ(parameter->PutValue(Variant(u"abc")), DISP_E_TYPEMISMATCH);
  // Null is stored as it is, without conversion to VT_R4. An attribute that pushes its parameters
  // takes it as a request for the stored speed.
  EXPECT_EQ(parameter->PutValue(Variant::Null()), S_OK);
  EXPECT_EQ(Ask(parameter, &INetworkAttributeParameter::GetValue).vt, VT_NULL);

  EXPECT_EQ(parameter->PutName(u"x"), kErrorPropertyNotSettable);
  EXPECT_EQ(parameter->PutVarType(VT_I4), kErrorPropertyNotSettable);
  // An unknown usage is refused before anything changes, so the parameter stays general.
  EXPECT_EQ(parameter->PutParameterUsageType(static_cast<NetworkParameterUsageType>(2)),
            E_INVALIDARG);
  EXPECT_EQ(Ask(parameter, &INetworkAttributeParameter2::GetParameterUsageType),
            NetworkParameterUsageType::kGeneral);

  const auto describe = parameter.As<IGPDescribe>();
  EXPECT_EQ(Describe(describe, u"type").text(), u"Float");
  EXPECT_EQ(Describe(describe, u"ParameterUsageType").text(), u"General");
  // An unknown property is no error: the object answers S_FALSE, which Describe passes on as a
  // number.
  EXPECT_EQ(Describe(describe, u"Colour"), Variant(static_cast<int32_t>(S_FALSE)));
}

TEST_F(PersistedObjects, ParametersCompareByNameTypeAndValuesButNotUsage) {
  const auto a = Speed(u"Motorway", 2, 1);
  // Differs from the first in the case of its name and, after the next step, in its usage. Neither
  // counts in a comparison, whereas the value 3 in place of 2 does.
  const auto b = Speed(u"MOTORWAY", 2, 1);
  ASSERT_EQ(b->PutParameterUsageType(NetworkParameterUsageType::kRestriction), S_OK);
  EXPECT_TRUE(Ask(a.As<IClone>(), &IClone::IsEqual, b.As<IClone>().get()));
  EXPECT_FALSE(Ask(a.As<IClone>(), &IClone::IsEqual, Speed(u"Motorway", 3, 1).As<IClone>().get()));
  // Parameters without a name are never equal, even when their types and values agree.
  EXPECT_FALSE(
      Ask(Speed(u"", 2, 1).As<IClone>(), &IClone::IsEqual, Speed(u"", 2, 1).As<IClone>().get()));

  // Assigning an object to itself keeps what it has.
  EXPECT_EQ(a.As<IClone>()->Assign(a.As<IClone>().get()), S_OK);
  EXPECT_EQ(Ask(a, &INetworkAttributeParameter::GetName), u"Motorway");
}

TEST_F(PersistedObjects, AParameterSavesItsUsageOnlyForNewDocuments) {
  const auto parameter = Speed(u"Ferry", 2, 1);
  ASSERT_EQ(parameter->PutParameterUsageType(NetworkParameterUsageType::kRestriction), S_OK);
  // A document of version 4 gets stream version 1, which has no place for the usage, so a
  // restriction comes back as general. Version 5 gets stream version 2, which keeps it.
  for (const auto& [document, version, usage] :
       {std::tuple{4, 1, NetworkParameterUsageType::kGeneral},
        std::tuple{5, 2, NetworkParameterUsageType::kRestriction}}) {
    const auto stream = Saved(parameter.As<IPersistStream>(), document);
    // The stream opens with its version, low byte first, so the first byte is enough to tell the
    // layouts apart.
    EXPECT_EQ(stream->bytes()[0], version);
    const auto loaded = MakeCom<JVXNetworkAttributeParameter>();
    ASSERT_EQ(loaded->Load(stream.get()), S_OK);
    EXPECT_EQ(Ask(loaded.As<INetworkAttributeParameter2>(),
                  &INetworkAttributeParameter2::GetParameterUsageType),
              usage);
    // Holds for the old layout too, although the usage was lost there, because the comparison
    // leaves the usage out.
    EXPECT_TRUE(Ask(loaded.As<IClone>(), &IClone::IsEqual, parameter.As<IClone>().get()));
  }
}

TEST_F(PersistedObjects, AnUnboundSpeedGroupAnswersUnexpectedAndSavesOneWord) {
  // Made without links to a speed table, the group has nowhere to read a name or a speed from or
  // to write one to. Its type needs no table, so VT_R4 is still answered below.
  const auto group = MakeCom<JVXNetworkSpeedGroup>();
  const auto parameter = group.As<INetworkAttributeParameter>();
  Variant value;
  Bstr name;
  EXPECT_EQ(parameter->GetName(name.Put()), E_UNEXPECTED);
  EXPECT_EQ(parameter->GetValue(value.Put()), E_UNEXPECTED);
  EXPECT_EQ(parameter->GetDefaultValue(value.Put()), E_UNEXPECTED);
  EXPECT_EQ(parameter->PutValue(Variant(3.0f)), E_UNEXPECTED);
  EXPECT_EQ(Ask(parameter, &INetworkAttributeParameter::GetVarType), VT_R4);

  const auto stream = Saved(group.As<IPersistStream>());
  // The stream is nothing but the 16-bit version 1, low byte first. The speeds and the link to a
  // table are not saved.
  EXPECT_THAT(Bytes(stream), ElementsAre(1, 0));
  EXPECT_EQ(MakeCom<JVXNetworkSpeedGroup>()->Load(stream.get()), S_OK);
  // Version 2 is newer than what the class writes and is refused, not read as far as it can be.
  const auto bad = MakeCom<DocumentStream>(kCurrentKelvatVersion, std::vector<uint8_t>{2, 0});
  EXPECT_EQ(MakeCom<JVXNetworkSpeedGroup>()->Load(bad.get()), E_FAIL);
}

TEST_F(PersistedObjects, ASpeedGroupWritesItsRoadGroupAndTellsTheComparer) {
  const auto speeds = MakeCounted<CRoadGroupsInfoImpl>(
      std::vector<CRoadGroupsInfoImpl::Group>{{50, u"Town"}, {90, u"Rural"}});
  const auto stored = MakeCounted<CRoadGroupsInfoImpl>(
      std::vector<CRoadGroupsInfoImpl::Group>{{50, u"Town"}, {90, u"Rural"}});
  // Compares the working speeds with the stored ones. The two tables start out equal but are
  // separate objects, so writing to one leaves the other as the measure.
  const auto comparer = MakeCounted<CRoadGroupsComparer>(speeds, stored);
  // The last argument is the index of the road group that this object stands for: 1 is Rural, at
  // 90.
  const auto group = MakeCom<JVXNetworkSpeedGroup>(
      SpeedTableLinks{.speeds = speeds, .default_speeds = stored, .comparer = comparer}, 1);
  const auto parameter = group.As<INetworkAttributeParameter>();

  EXPECT_EQ(Ask(parameter, &INetworkAttributeParameter::GetName), u"Rural");
  ASSERT_EQ(parameter->PutValue(Variant(u"70")), S_OK);
  // The group keeps no speed of its own. The text was converted and written straight into the
  // working table, and the comparer was told, so it answers unequal without a further call.
  EXPECT_EQ(speeds->GetValue(1), 70.0f);
  EXPECT_FALSE(comparer->AreEqual());
  // An empty value puts back the stored speed, 90, and the comparer then finds the tables equal
  // again.
  ASSERT_EQ(parameter->PutValue(Variant()), S_OK);
  EXPECT_EQ(speeds->GetValue(1), 90.0f);
  EXPECT_TRUE(comparer->AreEqual());
}

TEST_F(PersistedObjects, AnArrayInsertsRemovesAndTracksChanges) {
  const auto array = MakeCom<JVXNetworkAttributeParameterArray>();
  const auto list = array.As<IArray>();
  // IsDirty answers by result code, not by a flag: S_OK means changed and S_FALSE means unchanged.
  EXPECT_EQ(array->IsDirty(), S_FALSE);
  const auto first = Speed(u"a", 1, 1);
  const auto second = Speed(u"b", 1, 1);
  // Index -1 is accepted, and so is an index equal to the count, which appends: 1 when one element
  // is held. Beyond that an index is refused, as 3 is when two are held.
  EXPECT_EQ(list->Insert(-1, first.get()), S_OK);
  EXPECT_EQ(list->Insert(1, second.get()), S_OK);
  EXPECT_EQ(list->Insert(3, second.get()), E_INVALIDARG);
  EXPECT_EQ(list->Insert(0, nullptr), E_POINTER);
  // The same object may stand in the array twice. The elements are now b, a, b, and removing index
  // 0 leaves a in front.
  EXPECT_EQ(list->Insert(0, second.get()), S_OK);
  EXPECT_EQ(Ask(list, &IArray::GetCount), 3);
  EXPECT_EQ(list->Remove(3), E_INVALIDARG);
  EXPECT_EQ(list->Remove(0), S_OK);
  EXPECT_TRUE(IsSameObject(Ask(list, &IArray::GetElement, 0).get(), first.get()));
  EXPECT_EQ(array->IsDirty(), S_OK);
  // The stream is not used: the save is made for its effect on the dirty mark.
  Saved(array.As<IPersistStream>());
  EXPECT_EQ(array->IsDirty(), S_FALSE);

  EXPECT_EQ(list->RemoveAll(), S_OK);
  EXPECT_EQ(Ask(list, &IArray::GetCount), 0);
  // An emptied array still takes new elements.
  EXPECT_EQ(list->Add(first.get()), S_OK);
}

TEST_F(PersistedObjects, AnArrayClonesComparesAndRoundTripsItsStream) {
  const auto array = ArrayOf({Speed(u"Town", 50, 50), Speed(u"Rural", 80, 90)});
  // The clone goes deep: it is equal but not identical, and its elements are new objects too.
  // Changing a parameter in the clone therefore leaves the original alone.
  const auto clone = Ask(array.As<IClone>(), &IClone::Clone);
  EXPECT_TRUE(Ask(array.As<IClone>(), &IClone::IsEqual, clone.get()));
  EXPECT_FALSE(Ask(array.As<IClone>(), &IClone::IsIdentical, clone.get()));
  EXPECT_FALSE(IsSameObject(Ask(array, &IArray::GetElement, 0).get(),
                            Ask(clone.As<IArray>(), &IArray::GetElement, 0).get()));
  // Two empty arrays are equal, unlike two parameters without names.
  EXPECT_TRUE(Ask(ArrayOf({}).As<IClone>(), &IClone::IsEqual, ArrayOf({}).As<IClone>().get()));
  EXPECT_FALSE(Ask(array.As<IClone>(), &IClone::IsEqual, ArrayOf({}).As<IClone>().get()));
  // Assigned to itself, an array keeps its elements.
  EXPECT_EQ(array.As<IClone>()->Assign(array.As<IClone>().get()), S_OK);
  EXPECT_TRUE(Ask(array.As<IClone>(), &IClone::IsEqual, clone.get()));

  const auto loaded = MakeCom<JVXNetworkAttributeParameterArray>();
  ASSERT_EQ(loaded->Load(Saved(array.As<IPersistStream>()).get()), S_OK);
  EXPECT_TRUE(Ask(loaded.As<IClone>(), &IClone::IsEqual, array.As<IClone>().get()));
}

TEST_F(PersistedObjects, AnArrayRefusesNewerStreamsAndCountsItCannotFill) {
  // The bytes are a 16-bit version and a 32-bit count, both low byte first, followed by the
  // elements. Version 2 is refused even with a count of zero, while version 0 is still read.
  const auto load = [](std::vector<uint8_t> bytes) {
    const auto stream = MakeCom<DocumentStream>(kCurrentKelvatVersion, std::move(bytes));
    return MakeCom<JVXNetworkAttributeParameterArray>()->Load(stream.get());
  };
  EXPECT_EQ(load({2, 0, 0, 0, 0, 0}), E_FAIL);
  EXPECT_EQ(load({0, 0, 0, 0, 0, 0}), S_OK);
  // A count of two billion elements in a stream of six bytes ends at the stream's end.
  EXPECT_EQ(load({1, 0, 0xFF, 0xFF, 0xFF, 0x7F}), STG_E_READFAULT);
}

TEST_F(PersistedObjects, AnArrayRefusesArraysNestedWithoutEnd) {
  auto innermost = MakeCom<JVXNetworkAttributeParameterArray>().As<IArray>();
  // Forty rounds give 41 arrays, each but the innermost holding the one before as its single
  // element. Saving them works; the depth is refused on loading, before the recursion can go on
  // for as long as a stream asks.
  for (int depth = 0; depth < 40; ++depth) {
    auto outer = MakeCom<JVXNetworkAttributeParameterArray>().As<IArray>();
    ASSERT_EQ(outer->Add(innermost.get()), S_OK);
    // The outer array keeps its element alive, so the local may move on to the outer one.
    innermost = outer;
  }
  const auto stream = Saved(innermost.As<IPersistStream>());
  EXPECT_EQ(MakeCom<JVXNetworkAttributeParameterArray>()->Load(stream.get()), E_FAIL);
}

TEST_F(PersistedObjects, AnArrayGoesIntoXMLAndJSONDocuments) {
  const auto array = ArrayOf({Speed(u"Town", 50, 50), Speed(u"Rural", 80, 90)});
  const auto data = MakeCom<host::XMLSerializeData>();
  ASSERT_EQ(array.As<IXMLSerialize>()->Serialize(data.get()), S_OK);
  // The type name is that of the element class with ArrayOf in front, and each element is tagged
  // with its plain class name.
  EXPECT_EQ(data->type_name(), u"ArrayOfJVXNetworkAttributeParameter");
  EXPECT_EQ(data->type_namespace(), c_xml_ns_wexo);
  ASSERT_EQ(data->elements().size(), 2u);
  EXPECT_EQ(data->elements()[0].tag, u"JVXNetworkAttributeParameter");

  const auto read = MakeCom<JVXNetworkAttributeParameterArray>();
  // Reads from the object that Serialize has just filled, so writer and reader are checked against
  // each other.
  ASSERT_EQ(read->Deserialize(data.get()), S_OK);
  EXPECT_TRUE(Ask(read.As<IClone>(), &IClone::IsEqual, array.As<IClone>().get()));

  // Parameters are not JSON objects of their own; a nested array is.
  const auto nested = ArrayOf({});
  ASSERT_EQ(array->Add(nested.get()), S_OK);
  const auto writer = MakeCom<host::JSONWriter>();
  // The array has three elements by now. The two parameters are passed over without an error, and
  // only the nested array reaches the writer.
  ASSERT_EQ(array.As<IJSONArraySerialize>()->WriteJSONArray(writer.get()), S_OK);
  ASSERT_EQ(writer->written().size(), 1u);
  EXPECT_TRUE(IsSameObject(writer->written()[0].get(), nested.get()));

  // An element may come without a type name or with that of a parameter. An unknown name such as
  // Colour makes the whole read fail.
  const auto reader = MakeCom<host::JSONReader>(std::vector<host::JSONReader::Element>{
      {u"", Speed(u"a", 1, 1)}, {u"JVXNetworkAttributeParameter", Speed(u"b", 2, 2)}});
  ASSERT_EQ(read->ReadJSONArray(reader.get()), S_OK);
  // The array already held two parameters from the XML read. A count of 2, not 4, shows that
  // reading replaces the old elements.
  EXPECT_EQ(Ask(read.As<IArray>(), &IArray::GetCount), 2);
  const auto untyped = MakeCom<host::JSONReader>(
      std::vector<host::JSONReader::Element>{{u"Colour", Speed(u"a", 1, 1)}});
  EXPECT_EQ(read->ReadJSONArray(untyped.get()), E_FAIL);

  // The array does not exist for version 1. Its lowest XML namespace is that of version 2, so the
  // two interfaces agree.
  EXPECT_FALSE(
      Ask(array.As<IDocumentVersionSupport>(), &IDocumentVersionSupport::IsSupportedAtVersion, 1));
  EXPECT_EQ(Ask(array.As<IXMLVersionSupport>(), &IXMLVersionSupport::GetMinNamespaceSupported),
            XmlNamespaceUtil::MapVersionToNamespace(2));
}

TEST_F(PersistedObjects, ANewAttributeDescribesItsDefaults) {
  // A default-made attribute has no name and no parameters. The names asked for match without
  // regard to case: the usage type is read below both in lower case and in mixed case.
  const auto describe = MakeCom<JVXNetworkAttribute>().As<IGPDescribe>();
  EXPECT_EQ(Describe(describe, u"DataType").text(), u"Boolean");
  EXPECT_EQ(Describe(describe, u"usagetype").text(), u"Descriptor");
  EXPECT_EQ(Describe(describe, u"Units").text(), u"Unknown");
  EXPECT_EQ(Describe(describe, u"ParameterCount"), Variant(int32_t{0}));
  EXPECT_EQ(Describe(describe, u"UseByDefault"), Variant(false));
  // The setter does not check its value, so 7 is stored. The error shows up only when the usage
  // has to be turned into a name.
  ASSERT_EQ(
      describe.As<INetworkAttribute>()->PutUsageType(static_cast<NetworkAttributeUsageType>(7)),
      S_OK);
  EXPECT_EQ(Describe(describe, u"UsageType"), Variant(static_cast<int32_t>(E_UNEXPECTED)));
}

TEST_F(PersistedObjects, AnAttributeUsesItselfByDefaultForTheKindsInItsMask) {
  // The mask 5 is 4 + 1. Bit 1 stands for edges, as the saving test shows with a mask of 1, so bit
  // 4 is the one for junctions. The bit for turns is not set.
  const auto attribute = MakeCom<JVXNetworkAttribute>(NetworkAttributeFields{.element_mask = 5},
                                                      nullptr, SpeedTableLinks{})
                             .As<INetworkAttribute3>();
  using enum NetworkElementType;
  EXPECT_TRUE(Ask(attribute, &INetworkAttribute3::UseByDefaultForElementType, kJunction));
  EXPECT_TRUE(Ask(attribute, &INetworkAttribute3::UseByDefaultForElementType, kEdge));
  EXPECT_FALSE(Ask(attribute, &INetworkAttribute3::UseByDefaultForElementType, kTurn));
  // Zero is no element kind and is answered with false, not with an error.
  EXPECT_FALSE(Ask(attribute, &INetworkAttribute3::UseByDefaultForElementType,
                   static_cast<NetworkElementType>(0)));
  EXPECT_EQ(attribute->UseByDefaultForElementType(kEdge, nullptr), E_POINTER);
  // The parameters are given when the attribute is made; the array cannot be exchanged afterwards,
  // though its elements can change.
  EXPECT_EQ(attribute->PutParameters(nullptr), kErrorPropertyNotSettable);
}

TEST_F(PersistedObjects, AnAttributeSavesTheLayoutOfTheDocumentsVersion) {
  const auto attribute = MakeCom<JVXNetworkAttribute>(
      NetworkAttributeFields{.id = 51,
                             .name = u"Toll",
                             .data_type = NetworkAttributeDataType::kFloat,
                             .usage_type = NetworkAttributeUsageType::kCost,
                             .units = 9,
                             .use_by_default = true,
                             .element_mask = 1},
      ArrayOf({Speed(u"Car", 1, 1)}).get(), SpeedTableLinks{});
  struct Case {
    wexoKelvatVersion document;
    uint8_t version;
    bool has_parameters;
    uint32_t mask;
    bool used;
  };
  // Each newer layout adds one thing to the one before: stream version 2 the parameters, 3 the
  // element mask and 4 the default use. What a layout lacks comes back as its default, so a
  // document of version 3 loses the mask 1 and the attribute serves no edges by default.
  for (const Case& expected : {Case{0, 1, false, 0, false}, Case{3, 2, true, 0, false},
                               Case{4, 3, true, 1, false}, Case{5, 4, true, 1, true}}) {
    SCOPED_TRACE(expected.document);
    const auto stream = Saved(attribute.As<IPersistStream>(), expected.document);
    EXPECT_EQ(stream->bytes()[0], expected.version);
    const auto loaded = MakeCom<JVXNetworkAttribute>();
    ASSERT_EQ(loaded->Load(stream.get()), S_OK);
    // The units are in the oldest layout already, so they survive for all four documents.
    EXPECT_EQ(Ask(loaded, &INetworkAttribute::GetUnits), 9);
    // An old layout loads with no array at all, not with an empty one.
    EXPECT_EQ(bool(Ask(loaded, &INetworkAttribute2::GetParameters)), expected.has_parameters);
    EXPECT_EQ(Ask(loaded, &INetworkAttribute2::GetUseByDefault), expected.used);
    // The mask cannot be read directly, so the bit for edges, the one set in the original, stands
    // for it.
    EXPECT_EQ(
        Ask(loaded, &INetworkAttribute3::UseByDefaultForElementType, NetworkElementType::kEdge),
        expected.mask != 0);
  }
  const auto newer = MakeCom<DocumentStream>(kCurrentKelvatVersion, std::vector<uint8_t>{5, 0});
  EXPECT_EQ(MakeCom<JVXNetworkAttribute>()->Load(newer.get()), E_FAIL);
}

TEST_F(PersistedObjects, AttributesCompareWithoutUnitsAndNeedNames) {
  const NetworkAttributeFields fields{.id = 1, .name = u"Time", .units = 21};
  const auto a = MakeCom<JVXNetworkAttribute>(fields, nullptr, SpeedTableLinks{});
  const auto b = MakeCom<JVXNetworkAttribute>(
      NetworkAttributeFields{.units = 9}, ArrayOf({Speed(u"x", 1, 1)}).get(), SpeedTableLinks{});
  // Assigning copies the name and drops the parameters, since the source has none, but it leaves
  // the units alone: the target keeps its 9. The comparison skips units to match, or an object
  // would differ from what was just assigned to it.
  ASSERT_EQ(b->Assign(a.As<IClone>().get()), S_OK);
  EXPECT_EQ(Ask(b, &INetworkAttribute::GetUnits), 9);
  EXPECT_FALSE(Ask(b, &INetworkAttribute2::GetParameters));
  EXPECT_TRUE(Ask(a.As<IClone>(), &IClone::IsEqual, b.As<IClone>().get()));
  // Without names two attributes are never equal, although they agree in everything else.
  EXPECT_FALSE(Ask(MakeCom<JVXNetworkAttribute>().As<IClone>(), &IClone::IsEqual,
                   MakeCom<JVXNetworkAttribute>().As<IClone>().get()));
  EXPECT_EQ(a->Assign(a.As<IClone>().get()), S_OK);
  EXPECT_EQ(Ask(a, &INetworkAttribute::GetName), u"Time");
}

TEST_F(PersistedObjects, ACloneMadeWhileMemoryRunsOutIsWholeOrSaysSo) {
  // At each allocation of the clone of an array and of an attribute, which clones its array and
  // each parameter in it: the copy equals the original, or the clone answers that memory ran out.
  const auto parameters = ArrayOf({Speed(u"Town", 50, 50), Speed(u"Rural", 80, 90)});
  const auto attribute = MakeCom<JVXNetworkAttribute>(
      NetworkAttributeFields{.id = 1, .name = u"Time"}, parameters.get(), SpeedTableLinks{});
  for (const ComPtr<IClone>& original : {attribute.As<IClone>(), parameters.As<IClone>()}) {
    // Each round lets a later allocation fail. With n beyond the last allocation of the clone
    // nothing fails any more, and that ends the loop.
    for (int n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      ComPtr<IClone> copy;
      HRESULT result = S_OK;
      bool failed = false;
      {
        // Lives in a block of its own, so that failures strike the clone alone and not the trace
        // above or the checks below. Whether one struck must be read before the block ends.
        const FailingAllocations allocations(n);
        result = original->Clone(copy.Put());
        failed = allocations.has_failed();
      }
      // A clone may succeed although an allocation failed, if it could do without it. What counts
      // is that the copy is then whole.
      if (SUCCEEDED(result)) {
        EXPECT_TRUE(Ask(copy, &IClone::IsEqual, original.get()));
      } else {
        EXPECT_EQ(result, E_OUTOFMEMORY);
      }
      // Stops at the first broken expectation as well, or a lasting fault could repeat for each
      // further allocation.
      if (HasFailure() || !failed) break;
    }
  }
}

// Three road groups with a working table and a stored one that start out equal. The tests change
// parameters, push them through the attribute, and then look at the working table and the
// comparer.
class PushedSpeeds : public PersistedObjects {
 protected:
  using Groups = std::vector<CRoadGroupsInfoImpl::Group>;

  // The attribute clones the array but shares the three tables, so a push shows directly in the
  // fixture's members. The number of parameters is up to the caller, which lets a test pass the
  // wrong one.
  ComPtr<JVXNetworkAttribute> AttributeOver(
      const std::vector<ComPtr<INetworkAttributeParameter2>>& parameters) {
    return MakeCom<JVXNetworkAttribute>(
        NetworkAttributeFields{.id = 1, .name = u"Time"}, ArrayOf(parameters).get(),
        SpeedTableLinks{.speeds = speeds_, .default_speeds = stored_, .comparer = comparer_});
  }

  Counted<CRoadGroupsInfoImpl> speeds_ =
      MakeCounted<CRoadGroupsInfoImpl>(Groups{{50, u"a"}, {80, u"b"}, {100, u"c"}});
  Counted<CRoadGroupsInfoImpl> stored_ =
      MakeCounted<CRoadGroupsInfoImpl>(Groups{{50, u"a"}, {80, u"b"}, {100, u"c"}});
  // Must be declared after the two tables, because members are initialized in the order of their
  // declaration and this one is built from both.
  Counted<CRoadGroupsComparer> comparer_ = MakeCounted<CRoadGroupsComparer>(speeds_, stored_);
};

TEST_F(PushedSpeeds, WritesChangedSpeedsAndRestoresNullOnes) {
  // Only the first parameter differs from the table, 30 against 50, so it alone makes the comparer
  // answer unequal.
  auto attribute = AttributeOver({Speed(u"a", 30, 50), Speed(u"b", 80, 80), Speed(u"c", 100, 100)});
  ASSERT_EQ(attribute->PushParameterValues(), S_OK);
  EXPECT_EQ(speeds_->GetValue(0), 30.0f);
  EXPECT_FALSE(comparer_->AreEqual());

  // The attribute holds a clone of the array it was made with.
  const auto parameter =
      Ask(Ask(attribute, &INetworkAttribute2::GetParameters), &IArray::GetElement, 0)
          .As<INetworkAttributeParameter>();
  ASSERT_EQ(parameter->PutValue(Variant::Null()), S_OK);
  ASSERT_EQ(attribute->PushParameterValues(), S_OK);
  // Null is not written as a speed: the push puts the stored 50 back, and both tables agree again.
  EXPECT_EQ(speeds_->GetValue(0), 50.0f);
  EXPECT_TRUE(comparer_->AreEqual());
}

TEST_F(PushedSpeeds, RefusesParametersThatAreNotOneForEachGroup) {
  // Two parameters face three groups. The counts are compared before the first write, so group 0
  // keeps its 50 and does not become 1.
  EXPECT_EQ(AttributeOver({Speed(u"a", 1, 1), Speed(u"b", 1, 1)})->PushParameterValues(),
            kErrorParameterCountMismatch);
  EXPECT_EQ(speeds_->GetValue(0), 50.0f);

  // An element that is no parameter cannot be pushed; what was written before it counts.
  auto attribute = AttributeOver({Speed(u"a", 20, 1), Speed(u"b", 1, 1), Speed(u"c", 1, 1)});
  // This is the attribute's own array, not a copy, which is why the exchange of an element below
  // reaches the push.
  const auto parameters = Ask(attribute, &INetworkAttribute2::GetParameters);
  ASSERT_EQ(parameters->Remove(1), S_OK);
  ASSERT_EQ(parameters->Insert(1, ArrayOf({}).get()), S_OK);
  // The push runs in order and stops at index 1. Group 0 has its 20 by then and is not rolled
  // back, and the comparer is brought up to date in spite of the failure.
  EXPECT_EQ(attribute->PushParameterValues(), E_NOINTERFACE);
  EXPECT_EQ(speeds_->GetValue(0), 20.0f);
  EXPECT_FALSE(comparer_->AreEqual());
}

TEST_F(PersistedObjects, ASourceDescribesItselfAndRoundTripsItsStream) {
  const auto fresh = MakeCom<JVXNetworkSource>().As<IGPDescribe>();
  // Missing directions and missing properties are told apart: the first answer a null value, the
  // second answer S_FALSE with no value.
  EXPECT_EQ(Describe(fresh, u"SourceDirections").vt, VT_NULL);
  EXPECT_EQ(Describe(fresh, u"ElementType").text(), u"Edge");
  EXPECT_EQ(Describe(fresh, u"SourceType").text(), u"NetworkSource");
  EXPECT_EQ(Describe(fresh, u"Properties"), Variant(static_cast<int32_t>(S_FALSE)));

  const auto properties = CreateHostInstance<IPropertySet>(kPropertySetClass);
  ASSERT_EQ(properties->SetProperty(u"Locatable", Variant(true)), S_OK);
  const auto source =
      MakeCom<JVXNetworkSource>(NetworkSourceFields{.id = 1,
                                                    .element_type = NetworkElementType::kJunction,
                                                    .has_feature_class = true,
                                                    .name = u"JVX Edge Source 2"},
                                properties.get());
  EXPECT_EQ(Describe(source.As<IGPDescribe>(), u"name").text(), u"JVX Edge Source 2");
  EXPECT_EQ(Describe(source.As<IGPDescribe>(), u"ElementType").text(), u"Junction");

  const auto loaded = MakeCom<JVXNetworkSource>();
  // The comparison after the load covers the source with its property set in place, so the set has
  // to pass through the stream without harm.
  ASSERT_EQ(loaded->Load(Saved(source.As<IPersistStream>()).get()), S_OK);
  EXPECT_TRUE(Ask(source.As<IClone>(), &IClone::IsEqual, loaded.As<IClone>().get()));
  EXPECT_EQ(Ask(loaded, &INetworkSource::GetID), 1);
  const auto bad = MakeCom<DocumentStream>(kCurrentKelvatVersion, std::vector<uint8_t>{2, 0});
  // The object already holds a loaded source, and a stream of a newer version is refused all the
  // same.
  EXPECT_EQ(loaded->Load(bad.get()), E_FAIL);
}

TEST_F(PersistedObjects, SourcesCompareNamesWithoutCaseAndNeedThem) {
  // Sources made here differ in nothing but the name, so the name decides each comparison.
  const auto source = [](std::u16string_view name) {
    return MakeCom<JVXNetworkSource>(NetworkSourceFields{.name = std::u16string(name)}, nullptr);
  };
  EXPECT_TRUE(Ask(source(u"Streets").As<IClone>(), &IClone::IsEqual,
                  source(u"STREETS").As<IClone>().get()));
  EXPECT_FALSE(Ask(MakeCom<JVXNetworkSource>().As<IClone>(), &IClone::IsEqual,
                   MakeCom<JVXNetworkSource>().As<IClone>().get()));
  // An array can be cloned too, but it is no network source, so Assign refuses it by the interface
  // it lacks.
  EXPECT_EQ(MakeCom<JVXNetworkSource>()->Assign(ArrayOf({}).As<IClone>().get()), E_NOINTERFACE);
}

TEST_F(PersistedObjects, AssigningASourceCopiesPropertiesIntoASetOfItsOwn) {
  const auto properties = CreateHostInstance<IPropertySet>(kPropertySetClass);
  ASSERT_EQ(properties->SetProperty(u"Locatable", Variant(true)), S_OK);
  const auto original =
      MakeCom<JVXNetworkSource>(NetworkSourceFields{.id = 3, .name = u"Turns"}, properties.get());
  const auto target = MakeCom<JVXNetworkSource>();
  // Assign goes deeper than Clone does: the target gets a new property set with equal contents,
  // whereas the clone below points to the very same set. A change to the set of the original thus
  // reaches a clone but not an assigned source.
  ASSERT_EQ(target->Assign(original.As<IClone>().get()), S_OK);
  const auto copied = Ask(target, &INetworkSource::GetPropertySet);
  ASSERT_TRUE(copied);
  EXPECT_FALSE(IsSameObject(copied.get(), properties.get()));
  EXPECT_EQ(Ask(copied, &IPropertySet::GetProperty, u"Locatable"), Variant(true));
  EXPECT_TRUE(Ask(target.As<IClone>(), &IClone::IsEqual, original.As<IClone>().get()));

  // A clone shares the set; assigning a source to itself leaves it whole.
  const auto clone = Ask(original.As<IClone>(), &IClone::Clone).As<INetworkSource>();
  EXPECT_TRUE(IsSameObject(Ask(clone, &INetworkSource::GetPropertySet).get(), properties.get()));
  EXPECT_EQ(original->Assign(original.As<IClone>().get()), S_OK);
  EXPECT_EQ(Ask(original, &INetworkSource::GetName), u"Turns");
}

// Directions that the host can compare, and that answer each comparison as they are told.
class ComparableDirections final : public Implements<ComObject, INetworkSourceDirections, IClone> {
 public:
  // The verdict is the result code that IsEqual will return: S_OK for equal, S_FALSE for
  // different, or an error.
  explicit ComparableDirections(HRESULT verdict) : verdict_(verdict) {}

  // Apart from IsEqual, the methods answer E_NOTIMPL, so a comparison of sources cannot depend on
  // the contents of these directions.
  HRESULT GetShields(IUnknown**) override { return E_NOTIMPL; }
  HRESULT PutShields(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetAdminAreaFieldName(BSTR*) override { return E_NOTIMPL; }
  HRESULT PutAdminAreaFieldName(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT GetStreetNameFields(IArray**) override { return E_NOTIMPL; }
  HRESULT PutStreetNameFields(IArray*) override { return E_NOTIMPL; }
  HRESULT GetAttributeFieldMappings(IArray**) override { return E_NOTIMPL; }
  HRESULT PutAttributeFieldMappings(IArray*) override { return E_NOTIMPL; }

  HRESULT Clone(IClone**) override { return E_NOTIMPL; }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  // The object to compare with is ignored. The flag is true for S_OK alone, so S_FALSE and E_FAIL
  // both leave false and differ in the returned code.
  HRESULT IsEqual(IClone*, VARIANT_BOOL* out) override {
    *out = ToVariantBool(verdict_ == S_OK);
    return verdict_;
  }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  HRESULT verdict_;
};

// Release returns the count that is left, and the AddRef before it is undone by then, so the
// answer is the count at the time of the call.
uint32_t ReferencesOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST_F(PersistedObjects, SourcesShareTheirDirectionsAndCompareThem) {
  // A null argument skips the setter, which would refuse it, and gives a source without
  // directions.
  const auto source = [](INetworkSourceDirections* directions) {
    const auto made = MakeCom<JVXNetworkSource>(NetworkSourceFields{.name = u"Streets"}, nullptr);
    if (directions) {
      EXPECT_EQ(made->PutNetworkSourceDirections(directions), S_OK);
    }
    return made;
  };
  // The order of the arguments matters: the left source leads the comparison, and some of the
  // pairs below give another answer when turned round.
  const auto equal = [](const ComPtr<JVXNetworkSource>& left,
                        const ComPtr<JVXNetworkSource>& right) {
    return Ask(left.As<IClone>(), &IClone::IsEqual, right.As<IClone>().get());
  };
  // Makes a new object on each call, so two sources can have directions that are alike but not the
  // same object.
  const auto host_directions = [] {
    return CreateHostInstance<INetworkSourceDirections>(kNetworkSourceDirectionsClass);
  };
  const auto plain = host_directions();
  const auto original = source(plain.get());

  // A clone and an assigned source hold the same directions object, not a copy.
  const auto clone = Ask(original.As<IClone>(), &IClone::Clone).As<IGPDescribe>();
  EXPECT_TRUE(IsSameObject(Describe(clone, u"SourceDirections").punkVal, plain.get()));
  const auto assigned = MakeCom<JVXNetworkSource>();
  ASSERT_EQ(assigned->Assign(original.As<IClone>().get()), S_OK);
  EXPECT_TRUE(
      IsSameObject(Ask(assigned, &INetworkSource::GetNetworkSourceDirections).get(), plain.get()));
  // Assigning from a source without directions clears the ones held; the old ones are not kept.
  ASSERT_EQ(assigned->Assign(source(nullptr).As<IClone>().get()), S_OK);
  EXPECT_EQ(Ask(assigned, &INetworkSource::GetNetworkSourceDirections), nullptr);

  // Only directions of its own are compared; ones that cannot be compared count as equal.
  EXPECT_TRUE(equal(source(nullptr), original));
  // The same pair turned round: here the left source has directions and the right one has none, so
  // they differ.
  EXPECT_FALSE(equal(original, source(nullptr)));
  EXPECT_TRUE(equal(original, source(host_directions().get())));
  const auto agreeing = MakeCom<ComparableDirections>(S_OK);
  const auto disagreeing = MakeCom<ComparableDirections>(S_FALSE);
  const auto failing = MakeCom<ComparableDirections>(E_FAIL);
  // One side can be compared and the other cannot, which counts as different whichever side is on
  // the left.
  EXPECT_FALSE(equal(original, source(agreeing.get())));
  EXPECT_FALSE(equal(source(agreeing.get()), original));
  // The left directions are the ones asked. The agreeing pair member on the left gives true, the
  // disagreeing one gives false, and an error such as E_FAIL counts as different, too.
  EXPECT_TRUE(equal(source(agreeing.get()), source(disagreeing.get())));
  EXPECT_FALSE(equal(source(disagreeing.get()), source(agreeing.get())));
  EXPECT_FALSE(equal(source(failing.get()), source(agreeing.get())));

  // Putting the directions it holds changes nothing; null is refused.
  const uint32_t references = ReferencesOf(plain.get());
  EXPECT_EQ(original->PutNetworkSourceDirections(plain.get()), S_OK);
  // An equal count shows that putting the same object neither leaked a reference nor gave one up.
  EXPECT_EQ(ReferencesOf(plain.get()), references);
  EXPECT_EQ(original->PutNetworkSourceDirections(nullptr), E_POINTER);
  EXPECT_TRUE(
      IsSameObject(Ask(original, &INetworkSource::GetNetworkSourceDirections).get(), plain.get()));
}

// Street AB of kind "street", in a network whose speeds come from a table by kind.
TEST_F(PersistedObjects, PushedSpeedsChangeTheTimesOfTheNetwork) {
  // The speeds table lets the travel time follow from the road group of the street. Without it
  // there would be no working speeds to push to.
  const WrittenNetwork files(kit::DrawNetwork("A---B"), {.speeds_table = true});
  const auto network = files.Open();
  const auto level = network->GetLevel(0);
  const uint32_t time = level->FindWeight(u"Time").value();
  // Reads the weight anew on each call, so the same lambda shows the time before and after a push.
  const auto seconds = [&] { return *level->GetWeightValue(0, ElementKind::kEdge, time); };
  const double before = seconds();

  const auto speeds = level->GetWorkingRoadGroups();
  const auto stored = level->GetDefaultRoadGroups();
  std::vector<ComPtr<INetworkAttributeParameter2>> parameters;
  // A push needs one parameter for each group, in the order of the table. Each starts with the
  // stored speed as value and default, so a push alters nothing but the group changed below.
  for (uint32_t group = 0; group < speeds->GetCount(); ++group) {
    const float speed = *stored->GetValue(group);
    parameters.push_back(Speed(speeds->GetName(group), speed, speed));
  }
  // The road kind serves as the index of its group in the speed table.
  const auto street = static_cast<uint32_t>(kit::RoadKind::kStreet);
  // Time is length over speed, so twice the speed must give half the time.
  ASSERT_EQ(parameters[street]->PutValue(Variant(2 * *stored->GetValue(street))), S_OK);
  // No comparer is linked here; the push does its work without one.
  const auto attribute = MakeCom<JVXNetworkAttribute>(
      NetworkAttributeFields{.id = 1, .name = u"Time"}, ArrayOf(parameters).get(),
      SpeedTableLinks{.network = network, .speeds = speeds, .default_speeds = stored});

  ASSERT_EQ(attribute->PushParameterValues(), S_OK);
  EXPECT_FLOAT_EQ(seconds(), before / 2);
  // The attribute cloned the array, so the parameters in the local vector no longer count. The one
  // to reset has to be fetched from the attribute.
  const auto pushed = Ask(Ask(attribute, &INetworkAttribute2::GetParameters), &IArray::GetElement,
                          static_cast<int32_t>(street))
                          .As<INetworkAttributeParameter>();
  ASSERT_EQ(pushed->PutValue(Variant::Null()), S_OK);
  ASSERT_EQ(attribute->PushParameterValues(), S_OK);
  // Null brought back the stored speed, and with it the first time, although the parameter had
  // held the doubled speed.
  EXPECT_FLOAT_EQ(seconds(), before);
}

}  // namespace
}  // namespace jvx
