// The host's own result codes.

#pragma once

#include "platform/hresult.h"

inline constexpr HRESULT kErrorIndexOutOfRange = MakeHResult(0x80040202);
// A property that cannot be set, or an object that is not what the operation needs.
inline constexpr HRESULT kErrorPropertyNotSettable = MakeHResult(0x80040203);
inline constexpr HRESULT kErrorBadWhereClause = MakeHResult(0x80040207);
inline constexpr HRESULT kErrorWrongWorkspaceType = MakeHResult(0x8004020B);
inline constexpr HRESULT kErrorFileAccess = MakeHResult(0x80040211);
inline constexpr HRESULT kErrorClassNotFound = MakeHResult(0x80040302);
inline constexpr HRESULT kErrorNoNativeType = MakeHResult(0x80040305);
inline constexpr HRESULT kErrorNoShapeField = MakeHResult(0x80040411);
inline constexpr HRESULT kErrorBadColumnName = MakeHResult(0x80040652);
inline constexpr HRESULT kErrorDatasetTypeNotServed = MakeHResult(0x80040855);
inline constexpr HRESULT kErrorNoShapeValue = MakeHResult(0x80041015);
inline constexpr HRESULT kErrorEmptyShape = MakeHResult(0x80041019);
inline constexpr HRESULT kErrorNetworkNotFound = MakeHResult(0x80042253);
// The values given do not match what they are given to, such as the road groups of a speed table.
inline constexpr HRESULT kErrorParameterCountMismatch = MakeHResult(0x80042263);
inline constexpr HRESULT kErrorEidOutOfRange = MakeHResult(0x80044020);
// The live traffic feed cannot tell the time span that it has speeds for.
inline constexpr HRESULT kErrorTrafficWindowUnavailable = MakeHResult(0x8004301A);
