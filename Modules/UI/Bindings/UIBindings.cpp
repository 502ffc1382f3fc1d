/*
 * Carries calls from scripts to the canvas system and results back. Script objects are resolved to
 * native ones first, structs come and go through pointers that may be null, and the work itself is
 * left to the UI classes and functions. Vertex-stream calls instead copy whole script lists into
 * native ones, convert those and copy the filled ones back. At the end of the file a static object
 * hands over the registration function, which in turn registers the call groups one by one.
 */
#include "Modules/UI/Bindings/UIBindings.h"

#include <cstdint>
#include <cstring>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchDrawing.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/RectTransformUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingLists.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/UIModule/CanvasCalls.h"
#include "ScriptApi/Calls/UIModule/CanvasGroupCalls.h"
#include "ScriptApi/Calls/UIModule/CanvasRendererCalls.h"
#include "ScriptApi/Calls/UIModule/RectTransformUtilityCalls.h"
#include "ScriptApi/Calls/UIModule/UISystemProfilerApiCalls.h"

namespace
{
using Scripting::GetNativeOrNull;
using Scripting::GetNativeSelf;

// Canvas groups.
float CanvasGroup_get_alpha(ScriptingObjectPtr self) { return GetNativeSelf<UI::CanvasGroup>(self).GetAlpha(); }
void CanvasGroup_set_alpha(ScriptingObjectPtr self, float alpha) { GetNativeSelf<UI::CanvasGroup>(self).SetAlpha(alpha); }
bool CanvasGroup_get_interactable(ScriptingObjectPtr self) { return GetNativeSelf<UI::CanvasGroup>(self).GetInteractable(); }
bool CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self) { return GetNativeSelf<UI::CanvasGroup>(self).GetBlocksRaycasts(); }
bool CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self) { return GetNativeSelf<UI::CanvasGroup>(self).GetIgnoreParentGroups(); }

// Canvas renderers.
UI::CanvasRenderer& RendererOf(ScriptingObjectPtr self) { return GetNativeSelf<UI::CanvasRenderer>(self); }

void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, bool value) { RendererOf(self).SetHasPopInstruction(value); }
int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self) { return RendererOf(self).GetMaterialCount(); }
void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t count) { RendererOf(self).SetMaterialCount(count); }
void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t count) { RendererOf(self).SetPopMaterialCount(count); }
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self) { return RendererOf(self).GetAbsoluteDepth(); }
bool CanvasRenderer_get_hasMoved(ScriptingObjectPtr self) { return RendererOf(self).HasMoved(); }
bool CanvasRenderer_get_cull(ScriptingObjectPtr self) { return RendererOf(self).GetCull(); }
void CanvasRenderer_set_cull(ScriptingObjectPtr self, bool cull) { RendererOf(self).SetCull(cull); }

void CanvasRenderer_SetColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // The renderer is resolved before the colour pointer is tested, so the lookup of self takes
    // place even when there is no colour to set.
    UI::CanvasRenderer& renderer = RendererOf(self);
    if (color != nullptr)
        renderer.SetColor(*color);
}

void CanvasRenderer_GetColor_Injected(ScriptingObjectPtr self, ColorRGBAf* color)
{
    // The value is read first and dropped if there is nowhere to put it, so a null pointer does
    // not skip the lookup of self.
    const ColorRGBAf value = RendererOf(self).GetColor();
    if (color != nullptr)
        *color = value;
}

void CanvasRenderer_EnableRectClipping_Injected(ScriptingObjectPtr self, const Rectf* rect)
{
    // A null rectangle leaves the clipping as it was; it does not turn it off, which is what
    // CanvasRenderer_DisableRectClipping is for.
    UI::CanvasRenderer& renderer = RendererOf(self);
    if (rect != nullptr)
        renderer.EnableRectClipping(*rect);
}

void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self) { RendererOf(self).DisableRectClipping(); }

void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // A missing material is passed on as null and the index is passed on as given, so neither is
    // checked at this level.
    RendererOf(self).SetMaterial(GetNativeOrNull<Material>(material), index);
}

void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // Pop materials go through a setter and a count of their own, apart from the ordinary
    // materials.
    RendererOf(self).SetPopMaterial(GetNativeOrNull<Material>(material), index);
}

// A slot that stored data filled with another kind of object answers null: the script
// side reads the result as a material.
ScriptingObjectPtr CanvasRenderer_GetMaterial(ScriptingObjectPtr self, int32_t index)
{
    // GetMaterial hands back a plain Object, so the kind has to be tested here before a wrapper is
    // given out; null is ruled out before Is is called on it.
    Object* material = RendererOf(self).GetMaterial(index);
    return material != nullptr && material->Is<Material>() ? Scripting::GetScriptingWrapper(material) : nullptr;
}

void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    RendererOf(self).SetTexture(GetNativeOrNull<Texture>(texture));
}

void CanvasRenderer_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    RendererOf(self).SetAlphaTexture(GetNativeOrNull<Texture>(texture));
}

void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh) { RendererOf(self).SetMesh(GetNativeOrNull<Mesh>(mesh)); }
void CanvasRenderer_Clear(ScriptingObjectPtr self) { RendererOf(self).Clear(); }

// The vertex-stream conversions work on copies of the script lists in the engine's list
// form and write back only the lists they fill. A missing or non-list argument reads as
// an empty list and is left alone.
template<typename T>
UI::UIList<T> ReadList(ScriptingObjectPtr list)
{
    // T must have the same size and layout as the script list's elements and be trivially
    // copyable, because the items are taken over as raw bytes.
    UI::UIList<T> copy;
    const int32_t count = Scripting::GetListCount(list);
    // The storage is sized once and left uninitialized, as the loop overwrites each element. A
    // count of 0 skips the loop and gives an empty list.
    copy.storage.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(&copy.storage[static_cast<size_t>(i)], Scripting::GetListItemAddress(list, i, sizeof(T)), sizeof(T));
    // The count is kept apart from the storage and has to be set by hand; WriteList goes by it and
    // not by the size of the storage.
    copy.count = count;
    return copy;
}

template<typename T>
void WriteList(const UI::UIList<T>& values, ScriptingObjectPtr list)
{
    // The script list is prepared for the new count before anything is copied, and a null answer
    // means that nothing is written. Four Vector2f values, for example, are copied as one block of
    // 4 * 8 = 32 bytes.
    if (void* items = Scripting::PrepareListForWrite(list, values.count, sizeof(T)))
        std::memcpy(items, values.storage.data(), sizeof(T) * static_cast<size_t>(values.count));
}

// Owns the eight lists of one conversion. The member order is relied on twice, by the pointers in
// Streams and by the braced initialization in CanvasRenderer_CreateUIVertexStreamInternal, so a
// new stream has to be put in the same place in all three.
struct ScriptVertexStreams
{
    UI::UIList<Vector3f> positions;
    UI::UIList<ColorRGBA32> colors;
    UI::UIList<Vector2f> uv0;
    UI::UIList<Vector2f> uv1;
    UI::UIList<Vector2f> uv2;
    UI::UIList<Vector2f> uv3;
    UI::UIList<Vector3f> normals;
    UI::UIList<Vector4f> tangents;

    // The result points into this object, so it may be used just as long as the object lives and
    // stays where it is.
    UI::UIVertexStreams Streams() { return {&positions, &colors, &uv0, &uv1, &uv2, &uv3, &normals, &tangents}; }
};

void CanvasRenderer_SplitIndicesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices)
{
    UI::UIList<int32_t> filled;
    // The copy of the vertices is a temporary that lasts until the call returns, and it is not
    // written back.
    UI::SplitIndicesStreams(ReadList<UI::UIVertex>(vertices), filled);
    WriteList(filled, indices);
}

void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                                 ScriptingObjectPtr uv0, ScriptingObjectPtr uv1, ScriptingObjectPtr uv2, ScriptingObjectPtr uv3,
                                                 ScriptingObjectPtr normals, ScriptingObjectPtr tangents)
{
    ScriptVertexStreams streams;
    // The lists start empty and are filled through the pointers from Streams. That bundle is gone
    // after this statement, but the data stays in the local object for the writes below.
    UI::SplitUIVertexStreams(ReadList<UI::UIVertex>(vertices), streams.Streams());
    WriteList(streams.positions, positions);
    WriteList(streams.colors, colors);
    WriteList(streams.uv0, uv0);
    WriteList(streams.uv1, uv1);
    WriteList(streams.uv2, uv2);
    WriteList(streams.uv3, uv3);
    WriteList(streams.normals, normals);
    WriteList(streams.tangents, tangents);
}

void CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                                 ScriptingObjectPtr uv0, ScriptingObjectPtr uv1, ScriptingObjectPtr uv2, ScriptingObjectPtr uv3,
                                                 ScriptingObjectPtr normals, ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
{
    // The initializers go by position. The four texture coordinate lists share a type, as do
    // positions and normals, so swapping two of them would still compile and mix up the data.
    ScriptVertexStreams streams{ReadList<Vector3f>(positions), ReadList<ColorRGBA32>(colors), ReadList<Vector2f>(uv0), ReadList<Vector2f>(uv1),
                                ReadList<Vector2f>(uv2),       ReadList<Vector2f>(uv3),      ReadList<Vector3f>(normals), ReadList<Vector4f>(tangents)};
    UI::UIList<UI::UIVertex> built;
    // The direction is the reverse of the split: the eight streams and the indices are read, and
    // the built vertices are the one list written back.
    UI::CreateUIVertexStream(built, streams.Streams(), ReadList<int32_t>(indices));
    WriteList(built, vertices);
}

// Rect transform helpers.
void RectTransformUtility_PixelAdjustPoint_Injected(const Vector2f* point, ScriptingObjectPtr elementTransform, ScriptingObjectPtr canvas, Vector2f* result)
{
    // A null point counts as (0, 0). The element is looked up as a plain Transform here, while the
    // two functions below ask for a RectTransform.
    const Vector2f adjusted = UI::PixelAdjustPoint(point != nullptr ? *point : Vector2f(0, 0), GetNativeOrNull<Transform>(elementTransform),
                                                   GetNativeOrNull<UI::Canvas>(canvas));
    if (result != nullptr)
        *result = adjusted;
}

void RectTransformUtility_PixelAdjustRect_Injected(ScriptingObjectPtr rectTransform, ScriptingObjectPtr canvas, Rectf* result)
{
    // Either argument may resolve to null and is passed on like that; the result is computed
    // before the output pointer is looked at.
    const Rectf adjusted = UI::PixelAdjustRect(GetNativeOrNull<UI::RectTransform>(rectTransform), GetNativeOrNull<UI::Canvas>(canvas));
    if (result != nullptr)
        *result = adjusted;
}

bool RectTransformUtility_PointInRectangle_Injected(const Vector2f* screenPoint, ScriptingObjectPtr rectTransform, ScriptingObjectPtr camera)
{
    // A null screen point is tested as (0, 0) rather than refused, so the answer can still be true
    // for a rectangle that covers the origin.
    return UI::PointInRectangle(screenPoint != nullptr ? *screenPoint : Vector2f(0, 0), GetNativeOrNull<UI::RectTransform>(rectTransform),
                                GetNativeOrNull<Camera>(camera));
}

// Canvases.
UI::Canvas& CanvasOf(ScriptingObjectPtr self) { return GetNativeSelf<UI::Canvas>(self); }

int32_t Canvas_get_renderMode(ScriptingObjectPtr self) { return CanvasOf(self).GetRenderMode(); }
bool Canvas_get_isRootCanvas(ScriptingObjectPtr self) { return CanvasOf(self).IsRootCanvas(); }

void Canvas_get_pixelRect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    // The rectangle may belong to a parent canvas or its camera, because GetPixelRect passes the
    // question up in camera mode.
    const Rectf rect = CanvasOf(self).GetPixelRect();
    if (result != nullptr)
        *result = rect;
}

float Canvas_get_scaleFactor(ScriptingObjectPtr self) { return CanvasOf(self).GetScaleFactor(); }
// Set through a nested canvas, the value lands on the root canvas, since Canvas::SetScaleFactor
// works on the root. The reference pixels per unit behave the same way.
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value) { CanvasOf(self).SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self) { return CanvasOf(self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value) { CanvasOf(self).SetReferencePixelsPerUnit(value); }
bool Canvas_get_pixelPerfect(ScriptingObjectPtr self) { return CanvasOf(self).GetPixelPerfect(); }
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self) { return CanvasOf(self).GetRenderOrder(); }
bool Canvas_get_overrideSorting(ScriptingObjectPtr self) { return CanvasOf(self).GetOverrideSorting(); }
// This has no effect on a canvas without a parent, which Canvas::SetOverrideSorting ignores.
void Canvas_set_overrideSorting(ScriptingObjectPtr self, bool value) { CanvasOf(self).SetOverrideSorting(value); }
int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingOrder(); }
// The order is narrowed to 16 bits by the canvas, so a script can read back another number than it
// set.
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int32_t value) { CanvasOf(self).SetSortingOrder(value); }
int32_t Canvas_get_targetDisplay(ScriptingObjectPtr self) { return CanvasOf(self).GetTargetDisplay(); }
int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingLayerID(); }
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int32_t value) { CanvasOf(self).SetSortingLayerID(value); }
int32_t Canvas_get_additionalShaderChannels(ScriptingObjectPtr self) { return CanvasOf(self).GetAdditionalShaderChannels(); }
void Canvas_set_additionalShaderChannels(ScriptingObjectPtr self, int32_t channels) { CanvasOf(self).SetAdditionalShaderChannels(channels); }
// The root is returned by reference, so there is a canvas to wrap in any case; a root canvas
// answers itself.
ScriptingObjectPtr Canvas_get_rootCanvas(ScriptingObjectPtr self) { return Scripting::GetScriptingWrapper(&CanvasOf(self).GetRootCanvas()); }
// The camera is the root's, so a nested canvas does not answer with a camera of its own.
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self) { return Scripting::GetScriptingWrapper(CanvasOf(self).GetRootCanvas().GetWorldCamera()); }
void Canvas_ForceUpdateCanvases() { UI::ForceUpdateCanvases(); }
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial() { return Scripting::GetScriptingWrapper(UI::GetDefaultCanvasMaterial()); }
ScriptingObjectPtr Canvas_GetETC1SupportedCanvasMaterial() { return Scripting::GetScriptingWrapper(UI::GetETC1SupportedCanvasMaterial()); }

// The interface system's profiler markers record nothing here.
void UISystemProfilerApi_BeginSample(int32_t) {}
void UISystemProfilerApi_EndSample(int32_t) {}
void UISystemProfilerApi_AddMarker(ScriptingStringPtr, ScriptingObjectPtr) {}

struct UICallsRegistrar
{
    // The constructor runs during static initialization. It passes the address of the function
    // instead of calling it, so the calls are not registered at this point.
    UICallsRegistrar() { AddInternalCallRegistrar(&RegisterUIInternalCalls); }
} s_UICallsRegistrar;
} // namespace

// Defined outside the unnamed namespace because the header declares it for other code. A new group
// of calls needs an entry here, or this function will not register it.
void RegisterUIInternalCalls() { NUVRO_REGISTER_SCRIPT_CALLS(CanvasGroupCalls, NUVRO_CANVAS_GROUP_CALLS); NUVRO_REGISTER_SCRIPT_CALLS(CanvasRendererCalls, NUVRO_CANVAS_RENDERER_CALLS); NUVRO_REGISTER_SCRIPT_CALLS(RectTransformUtilityCalls, NUVRO_RECT_TRANSFORM_UTILITY_CALLS); NUVRO_REGISTER_SCRIPT_CALLS(CanvasCalls, NUVRO_CANVAS_CALLS); NUVRO_REGISTER_SCRIPT_CALLS(UISystemProfilerApiCalls, NUVRO_UI_SYSTEM_PROFILER_API_CALLS); }
