#pragma once
// The internal calls of the script rotation, matrix, random and rectangle-offset types.
// Structures cross by reference as their floats (or words) in script field order, the
// result through the last, out, argument:
//
//   "NuvroEngine.Quaternion::Inverse_Injected", "Slerp_Injected", "SlerpUnclamped_Injected",
//       "Lerp_Injected", "Internal_FromEulerRad_Injected", "Internal_ToEulerRad_Injected",
//       "AngleAxis_Injected", "LookRotation_Injected": the QuaternionScripting functions
//   "NuvroEngine.Matrix4x4::TRS_Injected", "GetLossyScale_Injected": the engine matrix's
//       translation-rotation-scale and lossy scale
//   "NuvroEngine.Random::InitState", "get_state_Injected", "set_state_Injected", "Range",
//       "RandomRangeInt", "get_value", "get_insideUnitSphere_Injected": the scripting
//       generator (GetScriptingRandom)
//   "NuvroEngine.RectOffset::InternalCreate" (a zeroed block), "InternalDestroy" (block)
//   "NuvroEngine.RectOffset::get_left" ... "set_bottom", "get_horizontal", "get_vertical",
//       "Remove_Injected": the receiver's native block of four int32 values; a null
//       receiver or block raises ArgumentNullException for "_nuvro_self". An offset that
//       lives inside another record (a GUI style's) is held as a view handle, a value
//       with the top bit set, which the record's owner resolves; a view whose record is
//       gone counts as no block, and destroying a view frees nothing
//
// Main thread, as script code runs there.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RectOffset.h"

namespace QuaternionScripting
{
// t clamped to [0, 1] first (a NaN t stays NaN).
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
Quaternionf SlerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t);
// The shortest-path linear blend, normalised; a blend of zero length gives the identity.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);
// Radians in the order scripts use (Z, then X, then Y).
Quaternionf FromEuler(const Vector3f& radians);
// Normalises first (the identity below length 0.00001).
Vector3f ToEuler(const Quaternionf& q);
// Degrees about an axis of any length; an axis of length 0.000001 or less gives the identity.
Quaternionf AngleAxis(float degrees, const Vector3f& axis);
// Logs "Look rotation viewing vector is zero" for a zero forward.
Quaternionf LookRotation(const Vector3f& forward, const Vector3f& up);
} // namespace QuaternionScripting

// Left edge x + left, bottom edge y + top, right edge xMax - right, top edge yMax - bottom.
Rectf RemoveRectOffset(const RectOffset& offset, const Rectf& rect);

// All the calls above; the families register on their own too.
void RegisterMathBindingsInternalCalls();
void RegisterQuaternionInternalCalls();
void RegisterMatrixInternalCalls();
void RegisterRandomInternalCalls();
void RegisterRectOffsetInternalCalls();

// Resolves the view handles of offsets inside other records (null once the record is
// gone); without a resolver every view counts as no block.
void SetRectOffsetViewResolver(RectOffset* (*resolver)(intptr_t view));
