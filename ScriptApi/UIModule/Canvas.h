#pragma once
// The script faces of the canvas system: canvases with the values a nested canvas takes
// from its root or its sorting root, canvas groups, canvas renderers that hold what an
// interface element draws, pixel snapping and the rectangle hit test. Every member
// forwards to one engine call.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/TextRenderingModule/TextGenerator.h"

namespace NuvroEngine
{
class Camera;
class Material;
class Mesh;
class RectTransform;
class Texture;

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

enum class AdditionalCanvasShaderChannels : int32_t
{
    None = 0,
    TexCoord1 = 1,
    TexCoord2 = 2,
    TexCoord3 = 4,
    Normal = 8,
    Tangent = 16,
};

class Canvas : public Behaviour
{
public:
    using WillRenderCanvases = ScriptRuntime::Delegate<void()>;
    using WillRenderCanvasesEvent = ScriptRuntime::Event<>;

    RenderMode renderMode();
    bool isRootCanvas();
    Rect pixelRect();
    float scaleFactor();
    void set_scaleFactor(float value);
    float referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool pixelPerfect();
    int32_t renderOrder();
    bool overrideSorting();
    void set_overrideSorting(bool value);
    int32_t sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t targetDisplay();
    int32_t sortingLayerID();
    void set_sortingLayerID(int32_t value);
    AdditionalCanvasShaderChannels additionalShaderChannels();
    void set_additionalShaderChannels(AdditionalCanvasShaderChannels value);
    Ref<Canvas> rootCanvas();
    Ref<Camera> worldCamera();
    static Ref<Material> GetDefaultCanvasMaterial();
    static Ref<Material> GetETC1SupportedCanvasMaterial();

    // Callbacks run, in the order added, once per canvas update before batches are built.
    static void add_willRenderCanvases(const WillRenderCanvases& handler);
    static void remove_willRenderCanvases(const WillRenderCanvases& handler);
    // Called by the native canvas manager by name; an error a callback raises leaves here
    // and the callbacks after it do not run.
    static void SendWillRenderCanvases();
    static void UpdateCanvasesNow() { SendWillRenderCanvases(); }
    // The engine's canvas update at once: the will-render callbacks, then the batches of
    // every canvas.
    static void ForceUpdateCanvases();
    // Drops every callback, as a restart of the script runtime does.
    static void ResetWillRenderCanvases();
};

// A component that decides whether a raycast at a screen point hits the interface elements
// below it (the graphics' walk up their hierarchy asks each one).
class ICanvasRaycastFilter
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.ICanvasRaycastFilter";
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 sp, Camera* eventCamera) = 0;
};

class CanvasGroup : public Behaviour, public ICanvasRaycastFilter
{
public:
    float alpha();
    // Clamped to 0..1 by the engine.
    void set_alpha(float value);
    bool interactable();
    bool blocksRaycasts();
    bool ignoreParentGroups();
    // Whether the group blocks raycasts; the point and the camera play no part.
    bool IsRaycastLocationValid(Vector2, Camera*) override { return blocksRaycasts(); }
};

class CanvasRenderer : public Component
{
public:
    void set_hasPopInstruction(bool value);
    int32_t materialCount();
    void set_materialCount(int32_t value);
    void set_popMaterialCount(int32_t value);
    // -1 while the renderer is not part of a built canvas.
    int32_t absoluteDepth();
    bool hasMoved();
    bool cull();
    void set_cull(bool value);
    void SetColor(Color color);
    Color GetColor();
    float GetAlpha() { return GetColor().a; }
    void SetAlpha(float alpha);
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    // An index outside the slots logs "Failed setting material. Index is out of bounds.".
    void SetMaterial(Material* material, int32_t index);
    // The material in slot 0 (a renderer without slots gets one) and the texture as its main one.
    void SetMaterial(Material* material, Texture* texture);
    void SetPopMaterial(Material* material, int32_t index);
    // Null for an index outside the slots.
    Ref<Material> GetMaterial(int32_t index);
    Ref<Material> GetMaterial() { return GetMaterial(0); }
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    void Clear();

    template<typename T>
    using List = System::Collections::Generic::List<T>;
    // Each channel of the vertices into its own list, and the indices 0 to count - 1.
    static void SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                     Ref<List<Vector2>> uv1S, Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                     Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices);
    // The channels of the vertices into the lists, without indices.
    static void AppendUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                      Ref<List<Vector2>> uv1S, Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                      Ref<List<Vector4>> tangents);
    // One vertex per index, from the channel lists at that index (a channel too short for
    // it gives that channel's zero value).
    static void CreateUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                     Ref<List<Vector2>> uv1S, Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                     Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices);

    // The engine's forms of the conversions, over any objects: a list is filled in place.
    static void SplitIndicesStreamsInternal(ScriptRuntime::Object* vertices, ScriptRuntime::Object* indices);
    static void SplitUIVertexStreamsInternal(ScriptRuntime::Object* vertices, ScriptRuntime::Object* positions, ScriptRuntime::Object* colors,
                                             ScriptRuntime::Object* uv0S, ScriptRuntime::Object* uv1S, ScriptRuntime::Object* uv2S,
                                             ScriptRuntime::Object* uv3S, ScriptRuntime::Object* normals, ScriptRuntime::Object* tangents);
    static void CreateUIVertexStreamInternal(ScriptRuntime::Object* vertices, ScriptRuntime::Object* positions, ScriptRuntime::Object* colors,
                                             ScriptRuntime::Object* uv0S, ScriptRuntime::Object* uv1S, ScriptRuntime::Object* uv2S,
                                             ScriptRuntime::Object* uv3S, ScriptRuntime::Object* normals, ScriptRuntime::Object* tangents,
                                             ScriptRuntime::Object* indices);
};

class RectTransformUtility : public ScriptRuntime::Object
{
public:
    // The point snapped to whole pixels of a pixel-perfect screen-space canvas, else unchanged.
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera);
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint) { return RectangleContainsScreenPoint(rect, screenPoint, nullptr); }
    // The camera's ray through the point; without a camera (none or destroyed) a ray straight
    // into the screen from 100 units in front of it.
    static Ray ScreenPointToRay(Camera* cam, Vector2 screenPos);
    // Zero and false when the ray runs along the rect's plane or away from it; a rect
    // transform that is none raises NullReferenceException.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector3* worldPoint);
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector2* localPoint);
    // Mirrors the layout on one axis (0 horizontal, 1 vertical): the pivot always, and
    // unless keepPositioning also the anchored position and the anchors. Recursive first
    // mirrors every child rect transform, in child order, with the positions mirrored too.
    // A missing rect transform is left alone.
    static void MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps the x and y of the pivot and the size delta, and unless keepPositioning those
    // of the anchored position and the anchors; recursive swaps the children first.
    static void SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
};

// Markers of the interface system's profiler; they record nothing in this player.
class UISystemProfilerApi : public ScriptRuntime::Object
{
public:
    enum class SampleType : int32_t
    {
        Layout = 0,
        Render = 1,
    };
    static void BeginSample(SampleType type);
    static void EndSample(SampleType type);
    static void AddMarker(Ref<System::String> name, Object* obj);
};
} // namespace NuvroEngine
