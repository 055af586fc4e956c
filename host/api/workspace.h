/*
 * Declares how a host reaches stored data: a factory opens a workspace from connection properties
 * or from a folder, and the workspace then lists its datasets by type. Further abilities, such as
 * opening a table by name or telling native types, are interfaces of their own, to be asked for
 * with QueryInterface. The dataset containers form a chain in which each later version extends the
 * one before. Everything here is an interface or a constant, so the order of methods and the
 * values of GUIDs and enumerators are a contract with binaries already built.
 */
#pragma once

#include <cstdint>

#include "host/api/datasets.h"
#include "host/api/names.h"

// Connection properties.
inline constexpr char16_t kDatabaseProperty[] = u"DATABASE";  // the folder
inline constexpr char16_t kDefaultSpatialReferenceProperty[] = u"DEFAULT_SR";

// The values are written out because they cross the binary interface, where only the number is
// passed.
enum class WorkspaceType : int32_t { kFileSystem = 0, kLocalDatabase = 1, kRemoteDatabase = 2 };

// A plug-in's workspace factory aggregates an object of this class, which offers IWorkspaceFactory
// by calling back into the plug-in.
inline constexpr GUID kPlugInWorkspaceFactoryClass =
    MakeGuid("13BA0A70-7FE3-4A24-BB0B-750B44E72AD6");

// The component categories of workspace factories and native types.
inline constexpr GUID kWorkspaceFactoryCategory = MakeGuid("07BC056E-DB8A-11D1-AA81-00C04FA33A15");
inline constexpr GUID kNameParserCategory = MakeGuid("7BF26B1F-C776-11D2-9F24-00C04F6BC69E");
inline constexpr GUID kNativeTypeCategory = MakeGuid("D80D64ED-0B0F-4C45-B68C-F71F1C310353");

// Two ways to one result: Open reads the place from a property set, for instance under
// kDatabaseProperty, while OpenFromFile is given the folder itself.
struct IWorkspaceFactory : IUnknown {
  static constexpr GUID kIid = MakeGuid("F173FC16-D63A-11D1-AA81-00C04FA33A15");

  virtual HRESULT Open(IPropertySet* properties, intptr_t window, IWorkspace** workspace) = 0;
  virtual HRESULT OpenFromFile(LPCOLESTR folder, intptr_t window, IWorkspace** workspace) = 0;
};

// The host's workspace also offers IDataset, ITableWorkspace and IWorkspaceNativeTypes.
struct IWorkspace : IUnknown {
  static constexpr GUID kIid = MakeGuid("D4803EE1-79F4-11D0-97FC-0080C7F79481");

  virtual HRESULT GetPath(BSTR* folder) = 0;
  virtual HRESULT GetWorkspaceType(WorkspaceType* type) = 0;
  virtual HRESULT GetWorkspaceFactory(IWorkspaceFactory** factory) = 0;
  virtual HRESULT GetDatasetNames(DatasetType type, IEnumDatasetName** names) = 0;
};

// The native types of a workspace's datasets.
struct IWorkspaceNativeTypes : IUnknown {
  static constexpr GUID kIid = MakeGuid("284ACC00-8EDF-4E95-8130-CF9D00B5ADAE");

  // Has the parameters of IPlugInWorkspaceHelper::GetNativeType, the method with which a plug-in
  // answers the same question.
  virtual HRESULT GetNativeType(DatasetType type, LPCOLESTR dataset, INativeType** native) = 0;
};

struct ITableWorkspace : IUnknown {
  static constexpr GUID kIid = MakeGuid("D9CAB491-3F69-11D1-B095-0000F8780820");

  // The two unused methods hold places in the interface, so that OpenTable stays the third after
  // those of IUnknown. Without them a call to OpenTable would land on another method. They have
  // empty bodies, so a class that implements the interface need not override them.
  virtual void Unused1() {}
  virtual void Unused2() {}
  // "roads.jvx" is a table or its first class; "roads.jvx:roads_1" names a class.
  virtual HRESULT OpenTable(LPCOLESTR name, ITable** table) = 0;
};

struct IDatasetContainer : IUnknown {
  static constexpr GUID kIid = MakeGuid("BD770969-EFB7-11D3-9FA2-00C04F6BDF0C");

  virtual HRESULT AddDataset(IDataset* dataset) = 0;
};

// An object that offers this must also implement AddDataset, which comes first in the order of
// methods.
struct IDatasetContainer2 : Extends<IDatasetContainer> {
  static constexpr GUID kIid = MakeGuid("C826E861-DBFA-4B86-95FE-8352E287E284");

  virtual HRESULT GetDataset(DatasetType type, int32_t index, IDataset** dataset) = 0;
  virtual HRESULT GetDatasets(DatasetType type, IEnumDataset** datasets) = 0;
  virtual HRESULT GetDatasetCount(DatasetType type, uint32_t* count) = 0;
  virtual HRESULT GetDatasetByName(DatasetType type, LPCOLESTR name, IDataset** dataset) = 0;
  virtual HRESULT GetDatasetNames(DatasetType type, IEnumDatasetName** names) = 0;
  virtual HRESULT GetDatasetTypes(IDatasetTypeList** types) = 0;
  virtual HRESULT CreateDataset(IUnknown* description, IDataset** dataset) = 0;
};

struct IDatasetContainer3 : Extends<IDatasetContainer2> {
  static constexpr GUID kIid = MakeGuid("1B7498C6-F47B-4AC6-A716-835B702A9CAC");

  // Has the same parameters as GetDataset of IDatasetContainer2 but is a separate method with a
  // later place, so an implementation has to supply both.
  virtual HRESULT GetDatasetByIndex(DatasetType type, int32_t index, IDataset** dataset) = 0;
};
