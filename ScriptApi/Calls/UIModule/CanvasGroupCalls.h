/*
 * Lists the canvas group's calls, each taking the group object first and passing plain floats and
 * bools by value. Alpha is the one property that can also be set here; the three flags are read
 * only.
 */
#pragma once
// The internal calls of the script class NuvroEngine.CanvasGroup.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CANVAS_GROUP_CALLS(X) \
    X(get_alpha, "()", float(ScriptRuntime::Object*), CanvasGroup_get_alpha) \
    X(set_alpha, "(System.Single)", void(ScriptRuntime::Object*, float), CanvasGroup_set_alpha) \
    X(get_interactable, "()", bool(ScriptRuntime::Object*), CanvasGroup_get_interactable) \
    X(get_blocksRaycasts, "()", bool(ScriptRuntime::Object*), CanvasGroup_get_blocksRaycasts) \
    X(get_ignoreParentGroups, "()", bool(ScriptRuntime::Object*), CanvasGroup_get_ignoreParentGroups)

NUVRO_SCRIPT_CALLS(CanvasGroupCalls, "NuvroEngine.CanvasGroup", NUVRO_CANVAS_GROUP_CALLS)
