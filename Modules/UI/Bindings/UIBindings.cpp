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
    UI::CanvasRenderer& renderer = RendererOf(self);
    if (color != nullptr)
        renderer.SetColor(*color);
}

void CanvasRenderer_GetColor_Injected(ScriptingObjectPtr self, ColorRGBAf* color)
{
    const ColorRGBAf value = RendererOf(self).GetColor();
    if (color != nullptr)
        *color = value;
}

void CanvasRenderer_EnableRectClipping_Injected(ScriptingObjectPtr self, const Rectf* rect)
{
    UI::CanvasRenderer& renderer = RendererOf(self);
    if (rect != nullptr)
        renderer.EnableRectClipping(*rect);
}

void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self) { RendererOf(self).DisableRectClipping(); }

void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    RendererOf(self).SetMaterial(GetNativeOrNull<Material>(material), index);
}

void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    RendererOf(self).SetPopMaterial(GetNativeOrNull<Material>(material), index);
}

// A slot that stored data filled with another kind of object answers null: the script
// side reads the result as a material.
ScriptingObjectPtr CanvasRenderer_GetMaterial(ScriptingObjectPtr self, int32_t index)
{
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
    UI::UIList<T> copy;
    const int32_t count = Scripting::GetListCount(list);
    copy.storage.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(&copy.storage[static_cast<size_t>(i)], Scripting::GetListItemAddress(list, i, sizeof(T)), sizeof(T));
    copy.count = count;
    return copy;
}

template<typename T>
void WriteList(const UI::UIList<T>& values, ScriptingObjectPtr list)
{
    if (void* items = Scripting::PrepareListForWrite(list, values.count, sizeof(T)))
        std::memcpy(items, values.storage.data(), sizeof(T) * static_cast<size_t>(values.count));
}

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

    UI::UIVertexStreams Streams() { return {&positions, &colors, &uv0, &uv1, &uv2, &uv3, &normals, &tangents}; }
};

void CanvasRenderer_SplitIndicesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices)
{
    UI::UIList<int32_t> filled;
    UI::SplitIndicesStreams(ReadList<UI::UIVertex>(vertices), filled);
    WriteList(filled, indices);
}

void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                                 ScriptingObjectPtr uv0, ScriptingObjectPtr uv1, ScriptingObjectPtr uv2, ScriptingObjectPtr uv3,
                                                 ScriptingObjectPtr normals, ScriptingObjectPtr tangents)
{
    ScriptVertexStreams streams;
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
    ScriptVertexStreams streams{ReadList<Vector3f>(positions), ReadList<ColorRGBA32>(colors), ReadList<Vector2f>(uv0), ReadList<Vector2f>(uv1),
                                ReadList<Vector2f>(uv2),       ReadList<Vector2f>(uv3),      ReadList<Vector3f>(normals), ReadList<Vector4f>(tangents)};
    UI::UIList<UI::UIVertex> built;
    UI::CreateUIVertexStream(built, streams.Streams(), ReadList<int32_t>(indices));
    WriteList(built, vertices);
}

// Rect transform helpers.
void RectTransformUtility_PixelAdjustPoint_Injected(const Vector2f* point, ScriptingObjectPtr elementTransform, ScriptingObjectPtr canvas, Vector2f* result)
{
    const Vector2f adjusted = UI::PixelAdjustPoint(point != nullptr ? *point : Vector2f(0, 0), GetNativeOrNull<Transform>(elementTransform),
                                                   GetNativeOrNull<UI::Canvas>(canvas));
    if (result != nullptr)
        *result = adjusted;
}

void RectTransformUtility_PixelAdjustRect_Injected(ScriptingObjectPtr rectTransform, ScriptingObjectPtr canvas, Rectf* result)
{
    const Rectf adjusted = UI::PixelAdjustRect(GetNativeOrNull<UI::RectTransform>(rectTransform), GetNativeOrNull<UI::Canvas>(canvas));
    if (result != nullptr)
        *result = adjusted;
}

bool RectTransformUtility_PointInRectangle_Injected(const Vector2f* screenPoint, ScriptingObjectPtr rectTransform, ScriptingObjectPtr camera)
{
    return UI::PointInRectangle(screenPoint != nullptr ? *screenPoint : Vector2f(0, 0), GetNativeOrNull<UI::RectTransform>(rectTransform),
                                GetNativeOrNull<Camera>(camera));
}

// Canvases.
UI::Canvas& CanvasOf(ScriptingObjectPtr self) { return GetNativeSelf<UI::Canvas>(self); }

int32_t Canvas_get_renderMode(ScriptingObjectPtr self) { return CanvasOf(self).GetRenderMode(); }
bool Canvas_get_isRootCanvas(ScriptingObjectPtr self) { return CanvasOf(self).IsRootCanvas(); }

void Canvas_get_pixelRect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    const Rectf rect = CanvasOf(self).GetPixelRect();
    if (result != nullptr)
        *result = rect;
}

float Canvas_get_scaleFactor(ScriptingObjectPtr self) { return CanvasOf(self).GetScaleFactor(); }
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value) { CanvasOf(self).SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self) { return CanvasOf(self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value) { CanvasOf(self).SetReferencePixelsPerUnit(value); }
bool Canvas_get_pixelPerfect(ScriptingObjectPtr self) { return CanvasOf(self).GetPixelPerfect(); }
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self) { return CanvasOf(self).GetRenderOrder(); }
bool Canvas_get_overrideSorting(ScriptingObjectPtr self) { return CanvasOf(self).GetOverrideSorting(); }
void Canvas_set_overrideSorting(ScriptingObjectPtr self, bool value) { CanvasOf(self).SetOverrideSorting(value); }
int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingOrder(); }
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int32_t value) { CanvasOf(self).SetSortingOrder(value); }
int32_t Canvas_get_targetDisplay(ScriptingObjectPtr self) { return CanvasOf(self).GetTargetDisplay(); }
int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingLayerID(); }
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int32_t value) { CanvasOf(self).SetSortingLayerID(value); }
int32_t Canvas_get_additionalShaderChannels(ScriptingObjectPtr self) { return CanvasOf(self).GetAdditionalShaderChannels(); }
void Canvas_set_additionalShaderChannels(ScriptingObjectPtr self, int32_t channels) { CanvasOf(self).SetAdditionalShaderChannels(channels); }
ScriptingObjectPtr Canvas_get_rootCanvas(ScriptingObjectPtr self) { return Scripting::GetScriptingWrapper(&CanvasOf(self).GetRootCanvas()); }
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self) { return Scripting::GetScriptingWrapper(CanvasOf(self).GetRootCanvas().GetWorldCamera()); }
void Canvas_ForceUpdateCanvases() { UI::ForceUpdateCanvases(); }
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial() { return Scripting::GetScriptingWrapper(UI::GetDefaultCanvasMaterial()); }
ScriptingObjectPtr Canvas_GetETC1SupportedCanvasMaterial() { return Scripting::GetScriptingWrapper(UI::GetETC1SupportedCanvasMaterial()); }

// The interface system's profiler markers record nothing here.
void UISystemProfilerApi_BeginSample(int32_t) {}
void UISystemProfilerApi_EndSample(int32_t) {}
void UISystemProfilerApi_AddMarker(ScriptingStringPtr, ScriptingObjectPtr) {}

const InternalCallEntry kUICalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasGroup::get_alpha", CanvasGroup_get_alpha),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasGroup::set_alpha", CanvasGroup_set_alpha),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasGroup::get_interactable", CanvasGroup_get_interactable),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasGroup::get_blocksRaycasts", CanvasGroup_get_blocksRaycasts),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasGroup::get_ignoreParentGroups", CanvasGroup_get_ignoreParentGroups),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::set_hasPopInstruction", CanvasRenderer_set_hasPopInstruction),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::get_materialCount", CanvasRenderer_get_materialCount),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::set_materialCount", CanvasRenderer_set_materialCount),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::set_popMaterialCount", CanvasRenderer_set_popMaterialCount),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::get_absoluteDepth", CanvasRenderer_get_absoluteDepth),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::get_hasMoved", CanvasRenderer_get_hasMoved),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::get_cull", CanvasRenderer_get_cull),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::set_cull", CanvasRenderer_set_cull),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SetColor_Injected", CanvasRenderer_SetColor_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::GetColor_Injected", CanvasRenderer_GetColor_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::EnableRectClipping_Injected", CanvasRenderer_EnableRectClipping_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::DisableRectClipping", CanvasRenderer_DisableRectClipping),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SetMaterial", CanvasRenderer_SetMaterial),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SetPopMaterial", CanvasRenderer_SetPopMaterial),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::GetMaterial", CanvasRenderer_GetMaterial),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SetTexture", CanvasRenderer_SetTexture),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SetAlphaTexture", CanvasRenderer_SetAlphaTexture),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SetMesh", CanvasRenderer_SetMesh),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::Clear", CanvasRenderer_Clear),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SplitIndicesStreamsInternal", CanvasRenderer_SplitIndicesStreamsInternal),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::SplitUIVertexStreamsInternal", CanvasRenderer_SplitUIVertexStreamsInternal),
    NUVRO_INTERNAL_CALL("NuvroEngine.CanvasRenderer::CreateUIVertexStreamInternal", CanvasRenderer_CreateUIVertexStreamInternal),
    NUVRO_INTERNAL_CALL("NuvroEngine.RectTransformUtility::PixelAdjustPoint_Injected", RectTransformUtility_PixelAdjustPoint_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.RectTransformUtility::PixelAdjustRect_Injected", RectTransformUtility_PixelAdjustRect_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.RectTransformUtility::PointInRectangle_Injected", RectTransformUtility_PointInRectangle_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_renderMode", Canvas_get_renderMode),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_isRootCanvas", Canvas_get_isRootCanvas),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_pixelRect_Injected", Canvas_get_pixelRect_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_scaleFactor", Canvas_get_scaleFactor),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::set_scaleFactor", Canvas_set_scaleFactor),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_referencePixelsPerUnit", Canvas_get_referencePixelsPerUnit),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::set_referencePixelsPerUnit", Canvas_set_referencePixelsPerUnit),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_pixelPerfect", Canvas_get_pixelPerfect),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_renderOrder", Canvas_get_renderOrder),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_overrideSorting", Canvas_get_overrideSorting),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::set_overrideSorting", Canvas_set_overrideSorting),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_sortingOrder", Canvas_get_sortingOrder),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::set_sortingOrder", Canvas_set_sortingOrder),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_targetDisplay", Canvas_get_targetDisplay),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_sortingLayerID", Canvas_get_sortingLayerID),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::set_sortingLayerID", Canvas_set_sortingLayerID),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_additionalShaderChannels", Canvas_get_additionalShaderChannels),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::set_additionalShaderChannels", Canvas_set_additionalShaderChannels),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_rootCanvas", Canvas_get_rootCanvas),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::get_worldCamera", Canvas_get_worldCamera),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::ForceUpdateCanvases", Canvas_ForceUpdateCanvases),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::GetDefaultCanvasMaterial", Canvas_GetDefaultCanvasMaterial),
    NUVRO_INTERNAL_CALL("NuvroEngine.Canvas::GetETC1SupportedCanvasMaterial", Canvas_GetETC1SupportedCanvasMaterial),
    NUVRO_INTERNAL_CALL("NuvroEngine.UISystemProfilerApi::BeginSample", UISystemProfilerApi_BeginSample),
    NUVRO_INTERNAL_CALL("NuvroEngine.UISystemProfilerApi::EndSample", UISystemProfilerApi_EndSample),
    NUVRO_INTERNAL_CALL("NuvroEngine.UISystemProfilerApi::AddMarker", UISystemProfilerApi_AddMarker),
};

struct UICallsRegistrar
{
    UICallsRegistrar() { AddInternalCallRegistrar(&RegisterUIInternalCalls); }
} s_UICallsRegistrar;
} // namespace

void RegisterUIInternalCalls() { RegisterInternalCalls(kUICalls, sizeof(kUICalls) / sizeof(kUICalls[0])); }
