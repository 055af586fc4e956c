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
inline constexpr HRESULT kErrorAttributeNameNotFound = MakeHResult(0x80042254);
// A source id that names no source, or an edge source id with junction or turn bits.
inline constexpr HRESULT kErrorBadSourceId = MakeHResult(0x80042262);
// The values given do not match what they are given to, such as the road groups of a speed table.
inline constexpr HRESULT kErrorParameterCountMismatch = MakeHResult(0x80042263);
// An id beyond the elements of its kind, or an EID that names no such element.
inline constexpr HRESULT kErrorBadElementId = MakeHResult(0x80042271);
// A direction that does not fit the kind of element.
inline constexpr HRESULT kErrorBadDirectionForType = MakeHResult(0x80042272);
inline constexpr HRESULT kErrorElementNotBound = MakeHResult(0x8004227B);
inline constexpr HRESULT kErrorSourceNameNotFound = MakeHResult(0x80042281);
inline constexpr HRESULT kErrorAttributeIdNotMapped = MakeHResult(0x80042289);
// Two settings of a forward star that it never takes.
inline constexpr HRESULT kErrorReservedSetting1 = MakeHResult(0x800422C7);
inline constexpr HRESULT kErrorReservedSetting2 = MakeHResult(0x800422C8);
// An attribute whose usage type does not fit the operation.
inline constexpr HRESULT kErrorUsageTypeNotAllowed = MakeHResult(0x800422C9);
// A stretch of an edge that the kind of adjustment does not allow.
inline constexpr HRESULT kErrorAdjustmentRangeNotAllowed = MakeHResult(0x800422CA);
inline constexpr HRESULT kErrorAdjustmentValueType = MakeHResult(0x800422CB);
// Positions out of order, outside 0 to 1, or not numbers.
inline constexpr HRESULT kErrorBadPositions = MakeHResult(0x800422CC);
inline constexpr HRESULT kErrorTimeZonesNotInUse = MakeHResult(0x800422D8);
// The arriving edge of a forward-star query does not end at its junction.
inline constexpr HRESULT kErrorEdgeNotAtJunctionForward = MakeHResult(0x800422DC);
inline constexpr HRESULT kErrorEdgeNotAtJunctionBackward = MakeHResult(0x800422DD);
inline constexpr HRESULT kErrorNoGeometryField = MakeHResult(0x80041956);
inline constexpr HRESULT kErrorEidOutOfRange = MakeHResult(0x80044020);
// The live traffic feed cannot tell the time span that it has speeds for.
inline constexpr HRESULT kErrorTrafficWindowUnavailable = MakeHResult(0x8004301A);
