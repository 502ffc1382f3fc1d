#pragma once
// Native side of the script class AnimationCurve (float curves). The script bindings
// register these as "NuvroEngine.AnimationCurve::Internal_Create" and its siblings.

#include "Runtime/Math/AnimationCurve.h"

namespace AnimationCurveBindings
{
// How a script exception is raised; the script host installs its raiser. Without one
// the exception is logged as an error.
typedef void (*ExceptionRaiser)(const char* nameSpace, const char* name, const char* message);
void SetExceptionRaiser(ExceptionRaiser raiser);

// A new heap curve with both caches invalid, clamped at both ends, rotation order ZXY,
// holding the given keys less any with a non-finite time or value, sorted by time.
AnimationCurve* Internal_Create(const Keyframe* keys, int count);
// Null is ignored.
void Internal_Destroy(AnimationCurve* curve);
bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b);
float Evaluate(AnimationCurve* curve, float time);
int GetLength(const AnimationCurve* curve);
// A copy of the key; an index outside the keys raises "System.IndexOutOfRangeException"
// with the message "GetKey" and gives the default key.
Keyframe GetKey(const AnimationCurve* curve, int index);
}
