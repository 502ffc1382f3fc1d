#pragma once
// The internal calls of the script class NuvroEngine.GUIStyle.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_STYLE_CALLS(X) \
    X(get_name, "", System::String*(ScriptRuntime::Object*), GUIStyle_get_name) \
    X(set_name, "", void(ScriptRuntime::Object*, System::String*), GUIStyle_set_name) \
    X(get_font, "", ScriptRuntime::Object*(ScriptRuntime::Object*), GUIStyle_get_font) \
    X(get_imagePosition, "", int32_t(ScriptRuntime::Object*), GUIStyle_get_imagePosition) \
    X(set_imagePosition, "", void(ScriptRuntime::Object*, int32_t), GUIStyle_set_imagePosition) \
    X(set_alignment, "", void(ScriptRuntime::Object*, int32_t), GUIStyle_set_alignment) \
    X(get_wordWrap, "", bool(ScriptRuntime::Object*), GUIStyle_get_wordWrap) \
    X(set_wordWrap, "", void(ScriptRuntime::Object*, bool), GUIStyle_set_wordWrap) \
    X(set_clipping, "", void(ScriptRuntime::Object*, int32_t), GUIStyle_set_clipping) \
    X(get_contentOffset_Injected, "", void(ScriptRuntime::Object*, Vector2f*), GUIStyle_get_contentOffset_Injected) \
    X(set_contentOffset_Injected, "", void(ScriptRuntime::Object*, const Vector2f*), GUIStyle_set_contentOffset_Injected) \
    X(get_fixedWidth, "", float(ScriptRuntime::Object*), GUIStyle_get_fixedWidth) \
    X(set_fixedWidth, "", void(ScriptRuntime::Object*, float), GUIStyle_set_fixedWidth) \
    X(get_fixedHeight, "", float(ScriptRuntime::Object*), GUIStyle_get_fixedHeight) \
    X(set_fixedHeight, "", void(ScriptRuntime::Object*, float), GUIStyle_set_fixedHeight) \
    X(get_stretchWidth, "", bool(ScriptRuntime::Object*), GUIStyle_get_stretchWidth) \
    X(set_stretchWidth, "", void(ScriptRuntime::Object*, bool), GUIStyle_set_stretchWidth) \
    X(get_stretchHeight, "", bool(ScriptRuntime::Object*), GUIStyle_get_stretchHeight) \
    X(set_stretchHeight, "", void(ScriptRuntime::Object*, bool), GUIStyle_set_stretchHeight) \
    X(set_fontSize, "", void(ScriptRuntime::Object*, int32_t), GUIStyle_set_fontSize) \
    X(set_fontStyle, "", void(ScriptRuntime::Object*, int32_t), GUIStyle_set_fontStyle) \
    X(set_Internal_clipOffset_Injected, "", void(ScriptRuntime::Object*, const Vector2f*), GUIStyle_set_Internal_clipOffset_Injected) \
    X(Internal_Create, "", System::IntPtr(ScriptRuntime::Object*), GUIStyle_Internal_Create) \
    X(Internal_Copy, "", System::IntPtr(ScriptRuntime::Object*, ScriptRuntime::Object*), GUIStyle_Internal_Copy) \
    X(Internal_Destroy, "", void(System::IntPtr), GUIStyle_Internal_Destroy) \
    X(GetStyleStatePtr, "", System::IntPtr(ScriptRuntime::Object*, int32_t), GUIStyle_GetStyleStatePtr) \
    X(GetRectOffsetPtr, "", System::IntPtr(ScriptRuntime::Object*, int32_t), GUIStyle_GetRectOffsetPtr) \
    X(AssignRectOffset, "", void(ScriptRuntime::Object*, int32_t, System::IntPtr), GUIStyle_AssignRectOffset) \
    X(Internal_GetLineHeight, "", float(System::IntPtr), GUIStyle_Internal_GetLineHeight) \
    X(Internal_Draw_Injected, "", void(ScriptRuntime::Object*, const RectT<float>*, ScriptRuntime::Object*, bool, bool, bool, bool), GUIStyle_Internal_Draw_Injected) \
    X(Internal_Draw2_Injected, "", void(ScriptRuntime::Object*, const RectT<float>*, ScriptRuntime::Object*, int32_t, bool), GUIStyle_Internal_Draw2_Injected) \
    X(Internal_DrawCursor_Injected, "", void(ScriptRuntime::Object*, const RectT<float>*, ScriptRuntime::Object*, int32_t, const ColorRGBAf*), GUIStyle_Internal_DrawCursor_Injected) \
    X(Internal_DrawWithTextSelection_Injected, "", void(ScriptRuntime::Object*, const RectT<float>*, ScriptRuntime::Object*, bool, bool, bool, bool, bool, int32_t, int32_t, const ColorRGBAf*, const ColorRGBAf*), GUIStyle_Internal_DrawWithTextSelection_Injected) \
    X(Internal_GetCursorPixelPosition_Injected, "", void(ScriptRuntime::Object*, const RectT<float>*, ScriptRuntime::Object*, int32_t, Vector2f*), GUIStyle_Internal_GetCursorPixelPosition_Injected) \
    X(Internal_GetCursorStringIndex_Injected, "", int32_t(ScriptRuntime::Object*, const RectT<float>*, ScriptRuntime::Object*, const Vector2f*), GUIStyle_Internal_GetCursorStringIndex_Injected) \
    X(Internal_CalcSize_Injected, "", void(ScriptRuntime::Object*, ScriptRuntime::Object*, Vector2f*), GUIStyle_Internal_CalcSize_Injected) \
    X(Internal_CalcSizeWithConstraints_Injected, "", void(ScriptRuntime::Object*, ScriptRuntime::Object*, const Vector2f*, Vector2f*), GUIStyle_Internal_CalcSizeWithConstraints_Injected) \
    X(Internal_CalcHeight, "", float(ScriptRuntime::Object*, ScriptRuntime::Object*, float), GUIStyle_Internal_CalcHeight) \
    X(Internal_CalcMinMaxWidth_Injected, "", void(ScriptRuntime::Object*, ScriptRuntime::Object*, Vector2f*), GUIStyle_Internal_CalcMinMaxWidth_Injected) \
    X(SetMouseTooltip_Injected, "", void(System::String*, const RectT<float>*), GUIStyle_SetMouseTooltip_Injected) \
    X(Internal_GetCursorFlashOffset, "", float(), GUIStyle_Internal_GetCursorFlashOffset) \
    X(SetDefaultFont, "", void(ScriptRuntime::Object*), GUIStyle_SetDefaultFont)

NUVRO_SCRIPT_CALLS(GUIStyleCalls, "NuvroEngine.GUIStyle", NUVRO_GUI_STYLE_CALLS)
