/*
 * Answers the script side's questions about layer names, layer numbers and sorting-layer values
 * from the engine's tag manager. The functions keep no state and ask for the manager on each call,
 * with a neutral answer when there is none.
 */
#include "PlatformBindings/Core/LayerBindings.h"

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "ScriptApi/Calls/CoreModule/LayerMaskCalls.h"
#include "ScriptApi/Calls/CoreModule/SortingLayerCalls.h"

namespace
{
// Valid layers run from 0 to 31; 32 is the first one refused, with an error and an empty name.
constexpr int32_t kLayerCount = 32;

ScriptRuntime::Ref<System::String> LayerMask_LayerToName(int32_t layer)
{
    if (layer < 0 || layer >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return System::String::Empty();
    }
    const TagManager* tags = GetTagManager();
    // A missing manager gives an empty name without an error.
    const core::string name = tags != nullptr ? tags->LayerToName(layer) : core::string();
    return System::String::New(std::string_view(name.c_str(), name.size()));
}

int32_t LayerMask_NameToLayer(ScriptingStringPtr layerName)
{
    ScriptStringArgument name(layerName);
    const TagManager* tags = GetTagManager();
    // Without a manager the answer is -1, which is no valid layer.
    return tags != nullptr ? tags->NameToLayer(name.GetString()) : -1;
}

int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManager();
    // The cast keeps the bits, so a script's -1 is looked up as 4294967295.
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(id)) : 0;
}

} // namespace

void RegisterLayerInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(LayerMaskCalls, NUVRO_LAYER_MASK_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(SortingLayerCalls, NUVRO_SORTING_LAYER_CALLS);
}
