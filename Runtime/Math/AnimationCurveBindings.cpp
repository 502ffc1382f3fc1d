/*
 * Gives scripts a native float curve as a raw heap pointer: the caller keeps it from creation
 * until it hands it back for destruction. Equality accepts null on either side, while evaluation,
 * length and key access need a live curve. Errors go through one raiser shared by all curves.
 */
#include "Runtime/Math/AnimationCurveBindings.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace AnimationCurveBindings
{
namespace
{
ExceptionRaiser s_Raiser = nullptr;

void Raise(const char* nameSpace, const char* name, const char* message)
{
    if (s_Raiser != nullptr)
    {
        s_Raiser(nameSpace, name, message);
        return;
    }
    ErrorString(FormatString("%s.%s: %s", nameSpace, name, message).c_str());
}
}

void SetExceptionRaiser(ExceptionRaiser raiser)
{
    s_Raiser = raiser;
}

AnimationCurve* Internal_Create(const Keyframe* keys, int count)
{
    AnimationCurve* curve = NuvroNew<AnimationCurve>(kMemDefault);
    if (keys != nullptr && count > 0)
        curve->AssignKeys(keys, keys + count);
    return curve;
}

void Internal_Destroy(AnimationCurve* curve)
{
    NuvroDelete(curve, kMemDefault);
}

bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}

float Evaluate(AnimationCurve* curve, float time)
{
    return curve->Evaluate(time, nullptr);
}

int GetLength(const AnimationCurve* curve)
{
    return curve->GetKeyCount();
}

Keyframe GetKey(const AnimationCurve* curve, int index)
{
    if (index < 0 || index >= curve->GetKeyCount())
    {
        Raise("System", "IndexOutOfRangeException", "GetKey");
        // Raise returns normally when it only logs, and an installed raiser may return too, so a
        // default key still has to be given back.
        return Keyframe();
    }
    return curve->GetKey(index);
}
}
