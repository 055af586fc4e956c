// The sources of a network dataset as the host sees them, with the feature classes of its levels,
// and the host tables behind them.

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "host/api/workspace.h"
#include "host/core/file_system_path.h"
#include "netdataset/network_dataset.h"
#include "netdataset/network_source.h"
#include "netdataset/source_directions.h"
#include "netdataset/source_tables.h"
#include "plugin/workspace/dataset_makers.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

// Only lack of memory counts as a failure here; if the host refuses the property otherwise, the
// set is returned without it.
ComPtr<IPropertySet> LocatableProperties(bool locatable) {
  const auto properties = CreateHostInstance<IPropertySet>(kPropertySetClass);
  ThrowIfOutOfMemory(properties->SetProperty(u"Locatable", Variant(locatable)));
  return properties;
}

ComPtr<INetworkSource> MakeSource(NetworkSourceFields fields, bool locatable) {
  return MakeCom<JVXNetworkSource>(std::move(fields), LocatableProperties(locatable).get())
      .As<INetworkSource>();
}

// A source whose directions cannot be described has none; the network opens all the same. Memory
// that runs out fails the open rather than quietly making a lesser network.
template <typename Build>
ComPtr<INetworkSourceDirections> DirectionsOrNone(Build&& build) {
  // Exceptions other than ComError pass through. A null result means either that the description
  // failed or that `build` had nothing to say, as when BuildJunctionSourceDirections finds no
  // names or attributes.
  try {
    return build();
  } catch (const ComError& error) {
    if (error.result() == E_OUTOFMEMORY) throw;
    return nullptr;
  }
}

}  // namespace

// Opens the table in two steps, first a workspace on the folder and then the table in it by name.
// For a description in C:\data, the href C:\data\sub\a.rdc gives the folder C:\data and the name
// "sub\a.rdc:a". A host call that fails throws ComError.
ComPtr<ITable> JVXNetworkDataset::OpenSourceTable(std::u16string_view href,
                                                  int32_t spatial_reference) {
  const auto factory = ComPtr<IUnknown>(factory_.controlling_unknown()).As<IWorkspaceFactory>();
  const SourceTableName name = SplitSourcePath(href, FileSystemPath(path_).GetPath());
  const auto properties = CreateHostInstance<IPropertySet>(kPropertySetClass);
  ThrowIfFailed(properties->SetProperty(u"DATABASE", Variant(name.folder)));
  // A negative code means that there is no default to give, and the property is left out.
  if (spatial_reference >= 0) {
    ThrowIfFailed(properties->SetProperty(u"DEFAULT_SR", Variant(spatial_reference)));
  }
  ComPtr<IWorkspace> workspace;
  ThrowIfFailed(factory->Open(properties.get(), 0, workspace.Put()));
  ComPtr<ITable> table;
  ThrowIfFailed(workspace.As<ITableWorkspace>()->OpenTable((name.table + u":" + name.base).c_str(),
                                                           table.Put()));
  return table;
}

ComPtr<ITable> JVXNetworkDataset::TryOpenSourceTable(std::u16string_view href,
                                                     int32_t spatial_reference) {
  try {
    return OpenSourceTable(href, spatial_reference);
  } catch (const ComError& error) {
    // A table that is not there leaves the source without one; memory that runs out fails the
    // open rather than quietly making a lesser network.
    if (error.result() == E_OUTOFMEMORY) throw;
    return nullptr;
  }
}

// Adds one edge source for each level, then the junctions and then the turns. The first level has
// to come first, because the later levels are opened with its spatial reference. An exception
// leaves sources_array_ as it was, since it is set last, but level records and feature_classes_
// may already have changed.
void JVXNetworkDataset::BuildNetworkSources() {
  const auto sources = CreateHostInstance<IArray>(kArrayClass);
  int32_t spatial_reference = kNoSpatialReferenceCode;
  for (uint32_t i = 0; i < levels_.size(); ++i) {
    NetworkLevelRecord& level = levels_[i];
    const auto source = MakeSource({.id = static_cast<int32_t>(level.level),
                                    .element_type = NetworkElementType::kEdge,
                                    .has_feature_class = true,
                                    .name = level.source_name},
                                   /*locatable=*/i == 0);
    // A level cannot do without its feature class: a table that does not open throws from
    // OpenSourceTable, and one that is no feature class is refused below.
    level.feature_class =
        OpenSourceTable(level.table_path, spatial_reference).TryAs<IFeatureClass>();
    if (!level.feature_class) ThrowComError(E_UNEXPECTED);
    if (i == 0) {
      const auto geo = level.feature_class.As<IGeoDataset>();
      // The first level alone gives the dataset its spatial reference and extent. Old pointers are
      // let go before Put fills them anew.
      spatial_reference_ = nullptr;
      ThrowIfFailed(geo->GetSpatialReference(spatial_reference_.Put()));
      extent_ = nullptr;
      ThrowIfFailed(geo->GetExtent(extent_.Put()));
      // A spatial reference without a code is no error; the later levels are then opened as the
      // first one was, with kNoSpatialReferenceCode.
      if (FAILED(spatial_reference_->GetCode(&spatial_reference))) {
        spatial_reference = kNoSpatialReferenceCode;
      }
    }
    // The index `i`, not level.level, selects the level in the description, so levels_ has to keep
    // the description's order.
    if (const auto directions = DirectionsOrNone(
            [&] { return BuildEdgeSourceDirections(*description_, *directions_, i); })) {
      ThrowIfFailed(source->PutNetworkSourceDirections(directions.get()));
    }
    feature_classes_.emplace_back(level.source_name, level.feature_class);
    ThrowIfFailed(sources->Add(source.get()));
  }

  const auto junctions = MakeSource({.id = static_cast<int32_t>(junction_source_.id),
                                     .element_type = NetworkElementType::kJunction,
                                     .name = junction_source_.name},
                                    /*locatable=*/false);
  if (const auto directions = DirectionsOrNone(
          [&] { return BuildJunctionSourceDirections(*description_, *directions_); })) {
    ThrowIfFailed(junctions->PutNetworkSourceDirections(directions.get()));
  }
  if (const auto table = junction_source_.table.TryAs<IFeatureClass>()) {
    feature_classes_.emplace_back(junction_source_.name, table);
  }
  ThrowIfFailed(sources->Add(junctions.get()));

  // Turns are marked locatable, as the first level is, and no directions are built for them.
  const auto turns = MakeSource({.id = static_cast<int32_t>(turn_source_.id),
                                 .element_type = NetworkElementType::kTurn,
                                 .has_feature_class = true,
                                 .name = turn_source_.name},
                                /*locatable=*/true);
  if (const auto table = turn_source_.table.TryAs<IFeatureClass>()) {
    feature_classes_.emplace_back(turn_source_.name, table);
  }
  ThrowIfFailed(sources->Add(turns.get()));
  sources_array_ = sources;
}

}  // namespace jvx
