#pragma once
// The internal calls of the script class NuvroEngine.GUI.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// PlatformBindings/IMGUI/GUIEventBindings.cpp
#define NUVRO_GUI_GUI_EVENT_CALLS(X) \
    X(get_color_Injected, "", void(ColorRGBAf*), GUI_get_color_Injected) \
    X(set_color_Injected, "", void(const ColorRGBAf*), GUI_set_color_Injected) \
    X(get_backgroundColor_Injected, "", void(ColorRGBAf*), GUI_get_backgroundColor_Injected) \
    X(set_backgroundColor_Injected, "", void(const ColorRGBAf*), GUI_set_backgroundColor_Injected) \
    X(set_contentColor_Injected, "", void(const ColorRGBAf*), GUI_set_contentColor_Injected) \
    X(get_changed, "", bool(), GUI_get_changed) \
    X(set_changed, "", void(bool), GUI_set_changed) \
    X(get_usePageScrollbars, "", bool(), GUI_get_usePageScrollbars) \
    X(GrabMouseControl, "", void(int32_t), GUI_GrabMouseControl) \
    X(HasMouseControl, "", bool(int32_t), GUI_HasMouseControl) \
    X(ReleaseMouseControl, "", void(), GUI_ReleaseMouseControl) \
    X(InternalRepaintEditorWindow, "", void(), GUI_InternalRepaintEditorWindow) \
    X(DragWindow_Injected, "", void(const RectT<float>*), GUI_DragWindow_Injected)
// PlatformBindings/IMGUI/GUIMaterialBindings.cpp
#define NUVRO_GUI_GUI_MATERIAL_CALLS(X) \
    X(get_blendMaterial, "", ScriptRuntime::Object*(), GUI_get_blendMaterial) \
    X(get_blitMaterial, "", ScriptRuntime::Object*(), GUI_get_blitMaterial) \
    X(get_roundedRectMaterial, "", ScriptRuntime::Object*(), GUI_get_roundedRectMaterial)
// PlatformBindings/IMGUI/GUIUtilityBindings.cpp
#define NUVRO_GUI_GUI_UTILITY_CALLS(X) \
    X(Internal_DoWindow_Injected, "", void(int32_t, int32_t, const RectT<float>*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, bool, RectT<float>*), GUI_Internal_DoWindow_Injected)
#define NUVRO_GUI_CALLS(X) NUVRO_GUI_GUI_EVENT_CALLS(X) NUVRO_GUI_GUI_MATERIAL_CALLS(X) NUVRO_GUI_GUI_UTILITY_CALLS(X)

NUVRO_SCRIPT_CALLS(GUICalls, "NuvroEngine.GUI", NUVRO_GUI_CALLS)
