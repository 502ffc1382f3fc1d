#pragma once
// The internal calls of the script class NuvroEngine.SortingLayer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SORTING_LAYER_CALLS(X) \
    X(GetLayerValueFromID, "(System.Int32)", int32_t(int32_t), SortingLayer_GetLayerValueFromID)

NUVRO_SCRIPT_CALLS(SortingLayerCalls, "NuvroEngine.SortingLayer", NUVRO_SORTING_LAYER_CALLS)
