#pragma once
// Test support: the engine calls UI script code makes, on a fake call table. Game objects
// with a transform each, parents, active flags and components in the order added;
// behaviours with an enabled flag; component look-ups by class (derived classes match), in children too;
// coroutines the test steps itself (started ones in start order, stopped ones dropped,
// each start answered with a handle);
// camera depths and sorting-layer values; the frame's scaled and unscaled delta time, the
// unscaled clock, the cursor lock and the operating system family; canvases' render modes,
// root flags, target displays and scale writes; the screen's size and dpi and the displays'
// rendering sizes;
// and the log, exceptions included as
// "exception: <class> <message>"; the interface profiler's samples; objects written as
// "<name> (<class>)"; meshes that record their uploads; what canvas renderers were given to
// draw; rect offsets; the shared white texture and the canvas's default material; the
// engine's count of structure changes, moved by every parent, activation, enabled-state,
// component and destroy change made through it; game objects made by script code, rect
// transforms that replace a transform, instantiated hierarchies (their internal references
// pointing at the copies, the engine's state of their canvases and groups copied) and
// destroyed ones, canvases' sorting and canvas groups' alpha. Its end resets the canvas update, clipper
// and graphic registries, the event handler caches and the pools of canvas, component and
// mask lists.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine::UI
{
class FakeUIHost
{
public:
    // Call after the script domain started; destroy before it stops.
    FakeUIHost();
    ~FakeUIHost();

    // A game object, active, under the parent's transform when one is given.
    Ref<NuvroEngine::GameObject> NewGameObject(NuvroEngine::GameObject* parent = nullptr);
    // A component of T (its script constructor run) at the end of the object's components.
    template<typename T>
    Ref<T> AddComponent(NuvroEngine::GameObject* gameObject)
    {
        Ref<T> component = ScriptRuntime::New<T>();
        component->m_CachedPtr = NuvroEngine::FakeNativeObject();
        Attach(gameObject, component.Get());
        return component;
    }
    // A game object whose transform is a rect transform with the rectangle, placed at the
    // world position with the world rotation (transform points ignore the parents). Its
    // local and anchored positions are that position; its matrices translate only.
    Ref<NuvroEngine::GameObject> NewRectGameObject(NuvroEngine::Rect rect, NuvroEngine::Vector3 position,
                                                   NuvroEngine::Quaternion rotation = NuvroEngine::Quaternion{0, 0, 0, 1}, NuvroEngine::GameObject* parent = nullptr);
    // A behaviour on a game object of its own.
    Ref<NuvroEngine::NovaBehaviour> NewBehaviour();
    void SetActive(NuvroEngine::GameObject* gameObject, bool active);
    void SetActive(NuvroEngine::Component* component, bool active);
    void SetEnabled(NuvroEngine::Component* component, bool enabled);
    // Moves the object under the parent's transform; to the top for none.
    void SetParent(NuvroEngine::GameObject* gameObject, NuvroEngine::GameObject* parent);
    void SetPivot(const NuvroEngine::Component* transform, NuvroEngine::Vector2 pivot);
    NuvroEngine::Vector2 SizeDelta(const NuvroEngine::Component* transform) const;
    void SetPosition(const NuvroEngine::Component* transform, NuvroEngine::Vector3 position);
    // Sets the local rectangle, as a layout would.
    void SetRect(const NuvroEngine::Component* transform, NuvroEngine::Rect rect);
    // The anchors last set on a rect transform.
    NuvroEngine::Vector2 AnchorMin(const NuvroEngine::Component* transform) const;
    NuvroEngine::Vector2 AnchorMax(const NuvroEngine::Component* transform) const;
    void Destroy(NuvroEngine::Object* object)
    {
        ++m_StructureChanges;
        NuvroEngine::DestroyFakeEngineObject(object);
    }

    // One step of every running coroutine, in start order; finished ones are dropped.
    void StepCoroutines();
    int RunningCoroutineCount() const { return static_cast<int>(m_Running.size()); }
    int StartedCoroutineCount() const { return m_StartedCount; }
    int StoppedCoroutineCount() const { return m_StoppedCount; }

    // Cameras answer their depth from here (0 when not listed), sorting-layer ids their
    // value (the id itself when not listed).
    std::map<const ScriptRuntime::Object*, float> cameraDepths;
    // What cameras answer for rays through screen points (defaults when not listed): a
    // screen point's ray starts at the camera's position moved by the point's x and y and
    // runs along the camera's ray direction. Camera.main answers mainCamera.
    struct CameraState
    {
        NuvroEngine::Rect pixelRect{0, 0, 1000, 1000};
        float nearClipPlane = 0.3f;
        float farClipPlane = 1000;
        int32_t cullingMask = -1;
        int32_t targetDisplay = 0;
        NuvroEngine::Vector3 rayDirection{0, 0, 1};
    };
    std::map<const ScriptRuntime::Object*, CameraState> cameraStates;
    Ref<ScriptRuntime::Object> mainCamera;
    // Game objects' layers (0 when not listed).
    std::map<const ScriptRuntime::Object*, int32_t> layers;
    // Object names ("" when not listed).
    std::map<const ScriptRuntime::Object*, std::string> names;
    std::map<int32_t, int32_t> sortingLayerValues;
    // The display every screen point lies on, as the engine maps pointers (positions pass
    // through unchanged).
    int32_t pointerDisplay = 0;
    float deltaTime = 0.125f;
    float unscaledDeltaTime = 0.25f;
    // The unscaled clock the input modules read, the cursor's lock state (1 locked) and the
    // operating system family (0 on this platform; 1, 2 and 3 are the desktop families).
    // Canvases answer their render mode, root flag and target display from here and keep
    // what is written to them; each write is also logged ("scaleFactor 2").
    struct CanvasState
    {
        int32_t renderMode = 0;
        bool isRoot = true;
        int32_t targetDisplay = 0;
        float scaleFactor = 1;
        float referencePixelsPerUnit = 100;
        bool overrideSorting = false;
        int32_t sortingOrder = 0;
        int32_t sortingLayerID = 0;
    };
    std::map<const ScriptRuntime::Object*, CanvasState> canvasStates;
    std::vector<std::string> canvasWrites;
    // The screen, and the rendering sizes of displays by their handles.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    float screenDpi = 0;
    std::map<intptr_t, std::pair<int32_t, int32_t>> displayRenderingSizes;
    float unscaledTime = 0;
    int32_t cursorLockState = 0;
    int32_t operatingSystemFamily = 0;
    // Canvas groups answer their flags from here (interactable, ignore parent groups).
    std::map<const ScriptRuntime::Object*, std::pair<bool, bool>> canvasGroupFlags;
    // Canvas groups' alpha (1 when never set).
    std::map<const ScriptRuntime::Object*, float> canvasGroupAlpha;
    // Canvas renderers draw white with this alpha (1 when not listed).
    std::map<const ScriptRuntime::Object*, float> canvasRendererAlpha;
    // The colour last set on a canvas renderer, which it then draws with.
    std::map<const ScriptRuntime::Object*, NuvroEngine::Color> canvasRendererColors;
    // Animators: whether they have bound playables, and the trigger calls made.
    std::map<const ScriptRuntime::Object*, bool> animatorHasPlayables;
    std::vector<std::string> animatorCalls;
    // What a canvas renderer was last given: its mesh (null once cleared), material slots
    // and texture, with the counts of meshes set and clears.
    struct RendererDraw
    {
        const ScriptRuntime::Object* mesh = nullptr;
        std::vector<const ScriptRuntime::Object*> materials;
        const ScriptRuntime::Object* texture = nullptr;
        int meshesSet = 0;
        int clears = 0;
    };
    std::map<const ScriptRuntime::Object*, RendererDraw> canvasRendererDraws;
    // Every mesh's uploads in order, as the core module's recording meshes write them.
    std::vector<std::string> meshUploads;
    std::map<const ScriptRuntime::Object*, int32_t> hideFlags;
    // What the canvas answers as its default material (none unless set).
    Ref<ScriptRuntime::Object> defaultCanvasMaterial;
    const ScriptRuntime::Object* whiteTexture() const { return m_WhiteTexture.Get(); }
    std::vector<std::string> log;
    // The interface profiler's samples: "begin <type>", "end <type>", and its markers:
    // "marker <name>". Sprites answer the white texture as theirs.
    std::vector<std::string> profilerSamples;
    ScriptRuntime::FakeInternalCalls fakes;

private:
    struct Node
    {
        Ref<NuvroEngine::GameObject> gameObject;
        Ref<NuvroEngine::Transform> transform;
        int parent = -1;
        bool active = true;
        NuvroEngine::Rect rect{0, 0, 0, 0};
        NuvroEngine::Vector3 position{0, 0, 0};
        NuvroEngine::Quaternion rotation{0, 0, 0, 1};
        NuvroEngine::Vector2 pivot{0.5f, 0.5f};
        NuvroEngine::Vector2 sizeDelta{0, 0};
        NuvroEngine::Vector2 anchorMin{0.5f, 0.5f};
        NuvroEngine::Vector2 anchorMax{0.5f, 0.5f};
        std::vector<Ref<NuvroEngine::Component>> components;
    };
    struct Attached
    {
        Ref<NuvroEngine::Component> component;
        int node = -1;
        bool enabled = true;
    };
    // The parent of a destroyed object's node: nobody's child.
    static constexpr int kDetached = -2;
    int AddNode(Ref<NuvroEngine::GameObject> gameObject, Ref<NuvroEngine::Transform> transform, int parent);
    Ref<ScriptRuntime::Object> Clone(ScriptRuntime::Object* original);
    void RemapReferences(ScriptRuntime::Object* object, std::map<const ScriptRuntime::Object*, ScriptRuntime::Object*>& copies);
    void DestroyObject(ScriptRuntime::Object* object);
    void Attach(NuvroEngine::GameObject* gameObject, NuvroEngine::Component* component);
    int NodeOfGameObject(const ScriptRuntime::Object* gameObject) const;
    int NodeOfComponent(const ScriptRuntime::Object* component) const;
    Attached* FindAttached(const ScriptRuntime::Object* component);
    bool ActiveInHierarchy(int node) const;
    void FindComponents(int node, ScriptRuntime::Object* type, ScriptRuntime::Object* list, Ref<ScriptRuntime::Object>* first) const;

    Ref<ScriptRuntime::Object> m_WhiteTexture;
    std::map<intptr_t, std::array<int32_t, 4>> m_RectOffsets;
    intptr_t m_LastRectOffset = 0;
    std::vector<Node> m_Nodes;
    std::vector<Attached> m_Attached;
    std::vector<ScriptRuntime::IEnumerator> m_Running;
    int m_StartedCount = 0;
    int m_StoppedCount = 0;
    uint64_t m_StructureChanges = 0;
};
} // namespace NuvroEngine::UI
