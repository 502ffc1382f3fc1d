/*
 * Connects random number calls from script to engine functions that take no generator object. The
 * state can be read out and put back through a uint32_t pointer, which is const only on the
 * setter.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Random.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RANDOM_CALLS(X) \
    X(InitState, "", void(int32_t), Random_CUSTOM_InitState) \
    X(get_state_Injected, "", void(uint32_t*), Random_CUSTOM_get_state_Injected) \
    X(set_state_Injected, "", void(const uint32_t*), Random_CUSTOM_set_state_Injected) \
    X(Range, "", float(float, float), Random_CUSTOM_Range) \
    X(RandomRangeInt, "", int32_t(int32_t, int32_t), Random_CUSTOM_RandomRangeInt) \
    X(get_value, "", float(), Random_CUSTOM_get_value) \
    X(get_insideUnitSphere_Injected, "", void(float*), Random_CUSTOM_get_insideUnitSphere_Injected)

// Range works in floats and RandomRangeInt in int32_t, under separate names.
NUVRO_SCRIPT_CALLS(RandomCalls, "NuvroEngine.Random", NUVRO_RANDOM_CALLS)
