#pragma once
// What script playables exchange with script code: the frame record handed to their
// callbacks, and the binding of a script field by a dotted path through which the
// animation system writes floats into playable behaviours.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Director/Core/PlayableHandles.h"

// Passed by value to the frame callbacks; script code reads it by this layout.
struct ScriptFrameData
{
    enum Flags : int32_t
    {
        kEvaluate = 0x1,
        kSeekOccurred = 0x2,
        kLooped = 0x4,
        kReachedHoldEnd = 0x8,
        kEffectiveDelayed = 0x10,
        kEffectivePlaying = 0x20,
    };

    uint64_t frameId = 0;
    double deltaTime = 0;
    float weight = 1.0f;
    float effectiveWeight = 1.0f;
    double effectiveParentDelay = 0;
    float effectiveParentSpeed = 1.0f;
    float effectiveSpeed = 1.0f;
    int32_t flags = 0;
    int32_t padding = 0;
    HPlayableOutput output;
};
static_assert(sizeof(ScriptFrameData) == 64, "the script side reads the frame record by its layout");

struct ScriptFieldBinding
{
    // The element-type code of the bound field: 0x02 boolean, 0x0C float, 0x0D double.
    int32_t typeCode = 0;
    // From the start of the top-level object, header included.
    int32_t offset = 0;
    int32_t reserved = 0;
};

// Finds the field named by the dotted path below the object's class; false, leaving the
// binding alone, for an unknown part or a field that is not a bool, float or double.
bool BindScriptField(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding);
void SetScriptFieldValue(const ScriptFieldBinding& binding, void* objectAddress, float value);
inline void CopyScriptFieldBinding(ScriptFieldBinding& destination, const ScriptFieldBinding& source)
{
    destination = source;
}
