/*
 * Lets scripts read a sprite's rectangles, texture coordinates, textures and mesh data; the list
 * holds getters only. Every signature takes the sprite object first. Small structs are written
 * through a float pointer, numbers are returned by value, and textures and mesh data come back as
 * a ScriptRuntime::Ref.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Sprite.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SPRITE_CALLS(X) \
    X(GetPacked, "()", int32_t(ScriptRuntime::Object*), Sprite_GetPacked) \
    X(GetPackingMode, "()", int32_t(ScriptRuntime::Object*), Sprite_GetPackingMode) \
    X(GetTextureRect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, float*), Sprite_GetTextureRect_Injected) \
    X(GetInnerUVs_Injected, "(NuvroEngine.Vector4&)", void(ScriptRuntime::Object*, float*), Sprite_GetInnerUVs_Injected) \
    X(GetOuterUVs_Injected, "(NuvroEngine.Vector4&)", void(ScriptRuntime::Object*, float*), Sprite_GetOuterUVs_Injected) \
    X(GetPadding_Injected, "(NuvroEngine.Vector4&)", void(ScriptRuntime::Object*, float*), Sprite_GetPadding_Injected) \
    X(get_bounds_Injected, "(NuvroEngine.Bounds&)", void(ScriptRuntime::Object*, float*), Sprite_get_bounds_Injected) \
    X(get_rect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, float*), Sprite_get_rect_Injected) \
    X(get_border_Injected, "(NuvroEngine.Vector4&)", void(ScriptRuntime::Object*, float*), Sprite_get_border_Injected) \
    X(get_texture, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Sprite_get_texture) \
    X(get_associatedAlphaSplitTexture, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Sprite_get_associatedAlphaSplitTexture) \
    X(get_pixelsPerUnit, "()", float(ScriptRuntime::Object*), Sprite_get_pixelsPerUnit) \
    X(get_pivot_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, float*), Sprite_get_pivot_Injected) \
    X(get_vertices, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Sprite_get_vertices) \
    X(get_triangles, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Sprite_get_triangles) \
    X(get_uv, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Sprite_get_uv)

// Rect, Vector2, Vector4 and Bounds results all share the type float*, which carries no length.
// The script type in the parameter string decides how many floats the engine function may write;
// writing more would run past the caller's struct. Keep both in step when adding a getter.
NUVRO_SCRIPT_CALLS(SpriteCalls, "NuvroEngine.Sprite", NUVRO_SPRITE_CALLS)
