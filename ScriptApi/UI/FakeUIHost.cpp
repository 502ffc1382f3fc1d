/*
 * Answers the engine's internal calls for UI tests from tables held by the host. The constructor
 * registers a callback for each call; those about objects turn a script object into a node index,
 * through m_Nodes for game objects or m_Attached for components, and then read or write that node.
 * Parents are stored as indices too, so nodes are only appended, and stay in place until the
 * destructor clears them. Tests set up state through the public methods, which share these tables
 * with the callbacks. The host holds script objects, so it has to be destroyed before the script
 * runtime shuts down.
 */
#include "ScriptApi/UI/FakeUIHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/ClipperRegistry.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/GraphicRegistry.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RectMask2D.h"
#include "ScriptApi/UIModule/Canvas.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine::UI
{
using ScriptRuntime::Object;
using ComponentList = System::Collections::Generic::List<Ref<NuvroEngine::Component>>;

namespace
{
// Shortest text that reads back as the same float.
std::string FloatText(float value)
{
    // The longest result, with a sign, nine digits, a point and an exponent such as e-38, takes
    // about fifteen characters, so 32 leaves room.
    char text[32];
    // Nine significant digits are enough to tell any two floats apart. 1.5f gives "1.5", while
    // 0.1f gives "0.100000001", which matters when a test compares recorded text.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}
} // namespace

// Fills the call table. The callbacks capture this and read the host's fields at the time of the
// call, so a test may change a field after construction and the next engine call sees it. It also
// means that the callbacks must not run once the host is gone.
FakeUIHost::FakeUIHost()
{
    NuvroEngine::AddFakeLogCall(fakes, &log);
    // Logged exceptions go to the same log as ordinary messages, so their relative order can be
    // checked. An exception of class System.Exception with the message "boom" is recorded as
    // "exception: System.Exception boom"; without a message the text ends after the class name.
    fakes.Add<void(Object*, Object*)>("NuvroEngine.DebugLogHandler::Internal_LogException", [this](Object* exception, Object*) {
        std::string text = "exception: ";
        if (exception != nullptr)
        {
            text += ScriptRuntime::GetObjectClass(exception)->FullName();
            if (System::String* message = static_cast<System::Exception*>(exception)->m_Message.Get())
                text += " " + message->ToUtf8();
        }
        log.push_back(text);
    }).Static();
    // A component that was never attached has node -1 and gets a null object here; the lookups
    // below follow the same rule, answering null or a neutral default instead of indexing with -1.
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Component::get_gameObject()", [this](Object* component) {
        const int node = NodeOfComponent(component);
        return node >= 0 ? Ref<Object>(m_Nodes[static_cast<size_t>(node)].gameObject.Get()) : Ref<Object>();
    });
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Component::get_transform()", [this](Object* component) {
        const int node = NodeOfComponent(component);
        return node >= 0 ? Ref<Object>(m_Nodes[static_cast<size_t>(node)].transform.Get()) : Ref<Object>();
    });
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.GameObject::get_transform()", [this](Object* gameObject) {
        const int node = NodeOfGameObject(gameObject);
        return node >= 0 ? Ref<Object>(m_Nodes[static_cast<size_t>(node)].transform.Get()) : Ref<Object>();
    });
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Transform::GetParent()", [this](Object* transform) {
        const int node = NodeOfComponent(transform);
        // A top-level object has parent -1, so both an unknown transform and a root answer null.
        // Past this test both indices used below are valid.
        if (node < 0 || m_Nodes[static_cast<size_t>(node)].parent < 0)
            return Ref<Object>();
        return Ref<Object>(m_Nodes[static_cast<size_t>(m_Nodes[static_cast<size_t>(node)].parent)].transform.Get());
    });
    // Children in the order their objects were made.
    fakes.Add<int32_t(Object*)>("NuvroEngine.Transform::get_childCount()", [this](Object* transform) {
        const int node = NodeOfComponent(transform);
        int32_t count = 0;
        // The check on node is needed because top-level objects store -1 as their parent: without
        // it an unknown transform, also -1, would be credited with every root object.
        for (const Node& n : m_Nodes)
            count += node >= 0 && n.parent == node ? 1 : 0;
        return count;
    });
    fakes.Add<Ref<Object>(Object*, int32_t)>("NuvroEngine.Transform::GetChild(System.Int32)", [this](Object* transform, int32_t index) {
        const int node = NodeOfComponent(transform);
        // The index counts down on actual children only, since the decrement comes last in the
        // condition. For index 1, the first child compares 1 with 0 and leaves 0, and the second
        // child then matches. An index past the last child falls through to null.
        for (const Node& n : m_Nodes)
            if (node >= 0 && n.parent == node && index-- == 0)
                return Ref<Object>(n.transform.Get());
        return Ref<Object>();
    });
    // Returns the running count that calls such as Attach and SetParent raise, so code that
    // remembers lookups can compare two readings to learn that the hierarchy may have changed.
    fakes.Add<uint64_t()>("NuvroEngine.GameObject::Internal_GetStructureChangeCount()", [this] { return m_StructureChanges; }).Static();
    fakes.Add<bool(Object*)>("NuvroEngine.GameObject::get_activeInHierarchy()", [this](Object* gameObject) { return ActiveInHierarchy(NodeOfGameObject(gameObject)); });
    // Reads the object's own flag alone. An active child under an inactive parent answers true
    // here and false to activeInHierarchy.
    fakes.Add<bool(Object*)>("NuvroEngine.GameObject::get_activeSelf()", [this](Object* gameObject) {
        const int node = NodeOfGameObject(gameObject);
        return node >= 0 && m_Nodes[static_cast<size_t>(node)].active;
    });
    fakes.Add<bool(Object*)>("NuvroEngine.Behaviour::get_enabled()", [this](Object* behaviour) {
        const Attached* attached = FindAttached(behaviour);
        return attached != nullptr && attached->enabled;
    });
    // The count goes up even when the value is unchanged or the behaviour is unknown, so a higher
    // count means a possible change, not a certain one.
    fakes.Add<void(Object*, bool)>("NuvroEngine.Behaviour::set_enabled(System.Boolean)", [this](Object* behaviour, bool enabled) {
        if (Attached* attached = FindAttached(behaviour))
            attached->enabled = enabled;
        ++m_StructureChanges;
    });
    // Needs both the component's own enabled flag and an active chain of objects up to the root.
    // An enabled component under an inactive parent is therefore not active and enabled.
    fakes.Add<bool(Object*)>("NuvroEngine.Behaviour::get_isActiveAndEnabled()", [this](Object* behaviour) {
        const Attached* attached = FindAttached(behaviour);
        return attached != nullptr && attached->enabled && ActiveInHierarchy(attached->node);
    });
    // The result is cleared first because FindComponents leaves it untouched when nothing matches;
    // otherwise the caller would keep whatever the slot held before.
    fakes.Add<void(Object*, Object*, Ref<Object>*)>("NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
                                                   [this](Object* gameObject, Object* type, Ref<Object>* result) {
                                                       *result = nullptr;
                                                       FindComponents(NodeOfGameObject(gameObject), type, nullptr, result);
                                                   });
    // Starts from a component instead of a game object, then searches the components of the object
    // that owns it, including the transform.
    fakes.Add<void(Object*, Object*, Ref<Object>*)>("NuvroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
                                                   [this](Object* component, Object* type, Ref<Object>* result) {
                                                       *result = nullptr;
                                                       FindComponents(NodeOfComponent(component), type, nullptr, result);
                                                   });
    // Matches are appended to the caller's list, so the returned object is null on every path. The
    // first flag is ignored; the others choose between ancestors, descendants and the object
    // alone.
    fakes.Add<Ref<Object>(Object*, Object*, bool, bool, bool, bool, Object*)>(
        "NuvroEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",
        [this](Object* gameObject, Object* type, bool, bool recursive, bool includeInactive, bool reverse, Object* list) {
            const int node = NodeOfGameObject(gameObject);
            // Reverse counts only together with recursive. Without recursive the call falls
            // through to the object's own components.
            if (recursive && reverse)
            {
                // The object and its ancestors, nearest first.
                for (int up = node; up >= 0; up = m_Nodes[static_cast<size_t>(up)].parent)
                    if (includeInactive || ActiveInHierarchy(up))
                        FindComponents(up, type, list, nullptr);
                return Ref<Object>();
            }
            // These are taken whatever the object's active state, unlike the ancestor walk above,
            // which tests the starting object as well. When recursive is unset this is the whole
            // result.
            FindComponents(node, type, list, nullptr);
            if (recursive && node >= 0)
            {
                // Descendants in creation order; inactive ones only when asked for.
                for (int other = node + 1; other < static_cast<int>(m_Nodes.size()); ++other)
                {
                    // Climbs from the candidate until it meets the searched node or runs off the
                    // top, so depth does not matter. With node 0 holding 1 and 1 holding 2,
                    // candidate 2 climbs to 1, then to 0, and counts as a descendant of 0.
                    int up = m_Nodes[static_cast<size_t>(other)].parent;
                    while (up >= 0 && up != node)
                        up = m_Nodes[static_cast<size_t>(up)].parent;
                    // ActiveInHierarchy checks the whole chain, so an active object below an
                    // inactive one is left out unless inactive ones were asked for.
                    if (up == node && (includeInactive || ActiveInHierarchy(other)))
                        FindComponents(other, type, list, nullptr);
                }
            }
            return Ref<Object>();
        });
    // Differs from the list version in that an inactive starting object is skipped too, unless
    // inactive ones are included.
    fakes.Add<Ref<Object>(Object*, Object*, bool)>("NuvroEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
                                                  [this](Object* gameObject, Object* type, bool includeInactive) {
                                                      // The object's own first, then its descendants in creation order.
                                                      const int node = NodeOfGameObject(gameObject);
                                                      Ref<Object> found;
                                                      if (node < 0)
                                                          return found;
                                                      if (includeInactive || ActiveInHierarchy(node))
                                                          FindComponents(node, type, nullptr, &found);
                                                      // The loop ends as soon as something is found, so
                                                      // the earliest created descendant with a match wins,
                                                      // even if a later one is closer in the hierarchy.
                                                      for (int other = node + 1; found == nullptr && other < static_cast<int>(m_Nodes.size()); ++other)
                                                      {
                                                          int up = m_Nodes[static_cast<size_t>(other)].parent;
                                                          while (up >= 0 && up != node)
                                                              up = m_Nodes[static_cast<size_t>(up)].parent;
                                                          if (up == node && (includeInactive || ActiveInHierarchy(other)))
                                                              FindComponents(other, type, nullptr, &found);
                                                      }
                                                      return found;
                                                  });
    fakes.Add<void(Object*, Object*, Object*)>("NuvroEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
                                               [this](Object* component, Object* type, Object* list) { FindComponents(NodeOfComponent(component), type, list, nullptr); });
    // Two kinds of class are handled: a subclass of Transform replaces the transform that the
    // object already has, and anything else is constructed and attached as a further component.
    fakes.Add<Ref<Object>(Object*, Object*)>("NuvroEngine.GameObject::Internal_AddComponentWithType(System.Type)", [this](Object* gameObject, Object* type) {
        ScriptRuntime::Class* klass = static_cast<System::Type*>(type)->m_Class;
        const int node = NodeOfGameObject(gameObject);
        // A rect transform takes the place of the object's transform, as the engine's does.
        if (node >= 0 && ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<NuvroEngine::Transform>()))
        {
            // The reference stays valid through this branch because nothing here adds to m_Nodes.
            Node& owner = m_Nodes[static_cast<size_t>(node)];
            // An object that already has a transform of exactly this class keeps it: the call
            // answers null and changes nothing.
            if (ScriptRuntime::GetObjectClass(owner.transform.Get()) == klass)
                return Ref<Object>();
            Ref<NuvroEngine::Transform> replacement(static_cast<NuvroEngine::Transform*>(ScriptRuntime::AllocateObject(klass)));
            // The m_CachedPtr field marks an object as alive; FindComponents passes over
            // components where it is null, so a replacement without it would not be found.
            replacement->m_CachedPtr = NuvroEngine::FakeNativeObject();
            // The existing entry is rewritten in place, so NodeOfComponent resolves the new
            // transform to the same node and no longer knows the old one.
            if (Attached* attached = FindAttached(owner.transform.Get()))
                attached->component = Ref<NuvroEngine::Component>(replacement.Get());
            // Slot 0 of a node's components is its transform, by the way nodes are made. Clone
            // relies on this when it starts copying at slot 1, so the replacement must go into the
            // same slot and not to the end.
            owner.components[0] = Ref<NuvroEngine::Component>(replacement.Get());
            owner.transform = replacement;
            // A new rect transform's size.
            owner.sizeDelta = NuvroEngine::Vector2{100, 100};
            ++m_StructureChanges;
            return Ref<Object>(replacement.Get());
        }
        Ref<Object> component(ScriptRuntime::AllocateObject(klass));
        // The constructor runs before Attach, so a constructor that asks for its game object or
        // transform gets null, as the component belongs to no node yet.
        ScriptRuntime::RunConstructor(component.Get(), nullptr);
        static_cast<NuvroEngine::Object*>(component.Get())->m_CachedPtr = NuvroEngine::FakeNativeObject();
        Attach(static_cast<NuvroEngine::GameObject*>(gameObject), static_cast<NuvroEngine::Component*>(component.Get()));
        return component;
    });
    fakes.Add<bool(Object*)>("NuvroEngine.NovaBehaviour::IsObjectNovaBehaviour(NuvroEngine.Object)", [](Object*) { return true; }).Static();
    // Starting is counted even for a routine that ends in its first step; such a routine never
    // enters m_Running, so StepCoroutines does not see it.
    fakes.Add<Ref<Object>(Object*, Object*)>("NuvroEngine.NovaBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)",
                                            [this](Object*, Object* routine) {
                                                ++m_StartedCount;
                                                ScriptRuntime::IEnumerator enumerator(static_cast<ScriptRuntime::Enumerator*>(routine));
                                                // The engine runs the first step at once.
                                                if (enumerator->MoveNext())
                                                    m_Running.push_back(enumerator);
                                                // The engine answers a handle of the started coroutine.
                                                return Ref<Object>(ScriptRuntime::New<NuvroEngine::Coroutine>().Get());
                                            });
    // A running routine is identified by its enumerator object, not by the handle returned when it
    // was started. The stop is counted even if nothing matching was running.
    fakes.Add<void(Object*, Object*)>("NuvroEngine.NovaBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)",
                                      [this](Object*, Object* routine) {
                                          ++m_StoppedCount;
                                          std::erase_if(m_Running, [&](const ScriptRuntime::IEnumerator& running) { return running.Get() == routine; });
                                      });
    // An object without an entry in the name table answers an empty string, not null.
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Object::GetName(NuvroEngine.Object)", [this](Object* object) {
        auto found = names.find(object);
        return Ref<Object>(System::String::New(found != names.end() ? found->second : std::string()).Get());
    });
    // "<name> (<class>)", as the engine writes an object.
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Object::ToString(NuvroEngine.Object)", [this](Object* object) {
        auto found = names.find(object);
        const std::string name = found != names.end() ? found->second : std::string();
        return Ref<Object>(System::String::New(name + " (" + ScriptRuntime::GetObjectClass(object)->FullName() + ")").Get());
    });
    // Begin, end and marker calls share one list, so a test can check nesting and order. Sample
    // type 0 is recorded as "begin 0" and then "end 0".
    fakes.Add<void(int32_t)>("NuvroEngine.UISystemProfilerApi::BeginSample(NuvroEngine.UISystemProfilerApi/SampleType)", [this](int32_t type) {
        profilerSamples.push_back("begin " + std::to_string(type));
    }).Static();
    fakes.Add<void(int32_t)>("NuvroEngine.UISystemProfilerApi::EndSample(NuvroEngine.UISystemProfilerApi/SampleType)", [this](int32_t type) {
        profilerSamples.push_back("end " + std::to_string(type));
    }).Static();
    fakes.Add<void(Object*, Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)", [this](Object* name, Object*) {
        profilerSamples.push_back("marker " + System::String::Utf8Of(static_cast<System::String*>(name)));
    }).Static();
    // Every sprite has a texture: the shared white one.
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Sprite::get_texture()", [this](Object*) {
        // Made on first use and then kept, so each sprite answers the same object, which
        // Texture2D's white texture call below also returns.
        if (m_WhiteTexture.Get() == nullptr)
            m_WhiteTexture = NuvroEngine::NewFakeEngineObject<NuvroEngine::Texture2D>();
        return Ref<Object>(m_WhiteTexture.Get());
    });
    fakes.Add<float(Object*)>("NuvroEngine.Camera::get_depth()", [this](Object* camera) {
        auto found = cameraDepths.find(camera);
        return found != cameraDepths.end() ? found->second : 0.0f;
    });
    // Returns what the test has put in mainCamera, or null when it holds nothing.
    fakes.Add<Object*()>("NuvroEngine.Camera::get_main()", [this] { return mainCamera.Get(); }).Static();
    // Indexing the map creates a default record for a camera that the test never described, so
    // these camera reads need no presence check and answer the record's defaults.
    fakes.Add<float(Object*)>("NuvroEngine.Camera::get_nearClipPlane()", [this](Object* camera) { return cameraStates[camera].nearClipPlane; });
    fakes.Add<float(Object*)>("NuvroEngine.Camera::get_farClipPlane()", [this](Object* camera) { return cameraStates[camera].farClipPlane; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Camera::get_cullingMask()", [this](Object* camera) { return cameraStates[camera].cullingMask; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Camera::get_targetDisplay()", [this](Object* camera) { return cameraStates[camera].targetDisplay; });
    // The engine's rectangle is written as four consecutive floats, in the order x, y, width,
    // height.
    fakes.Add<void(Object*, Rectf*)>("NuvroEngine.Camera::get_pixelRect_Injected(NuvroEngine.Rect&)", [this](Object* camera, Rectf* rect) {
        float* out = reinterpret_cast<float*>(rect);
        const NuvroEngine::Rect r = cameraStates[camera].pixelRect;
        out[0] = r.x;
        out[1] = r.y;
        out[2] = r.width;
        out[3] = r.height;
    });
    // Builds a simple ray: the origin is the camera's position shifted by the screen point, and
    // the direction is whatever the test stored for the camera. With the camera at (10, 0, -5) and
    // the point (3, 4), the origin is (13, 4, -5). The eye argument is ignored.
    fakes.Add<void(Object*, const Vector2f*, int32_t, ::Ray*)>(
        "NuvroEngine.Camera::ScreenPointToRay_Injected(NuvroEngine.Vector2&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Ray&)",
        [this](Object* camera, const Vector2f* screenPoint, int32_t, ::Ray* out) {
            const float* point = reinterpret_cast<const float*>(screenPoint);
            float* ray = reinterpret_cast<float*>(out);
            const int node = NodeOfComponent(camera);
            const NuvroEngine::Vector3 p = node >= 0 ? m_Nodes[static_cast<size_t>(node)].position : NuvroEngine::Vector3{0, 0, 0};
            const NuvroEngine::Vector3 d = cameraStates[camera].rayDirection;
            // The origin comes first and the direction second, which is the order the copy below
            // writes into the ray's memory.
            const float values[6] = {p.x + point[0], p.y + point[1], p.z, d.x, d.y, d.z};
            std::copy(values, values + 6, ray);
        });
    // A layer without an entry answers its own id as its value, so a test has to fill the table
    // only when value and id should differ.
    fakes.Add<int32_t(int32_t)>("NuvroEngine.SortingLayer::GetLayerValueFromID(System.Int32)", [this](int32_t id) {
        auto found = sortingLayerValues.find(id);
        return found != sortingLayerValues.end() ? found->second : id;
    });
    // A transform without a node answers the identity rotation, so code that rotates a vector by
    // it gets the same vector back.
    fakes.Add<void(Object*, float*)>("NuvroEngine.Transform::get_rotation_Injected(NuvroEngine.Quaternion&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Quaternion q = node >= 0 ? m_Nodes[static_cast<size_t>(node)].rotation : NuvroEngine::Quaternion{0, 0, 0, 1};
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
    });
    // Applies the node's rotation first and then adds its position; scale and the parents'
    // transforms take no part. For a node at (5, 0, 0) without rotation, the point (1, 2, 0)
    // becomes (6, 2, 0). A transform without a node leaves the point unchanged.
    fakes.Add<void(Object*, const float*, float*)>("NuvroEngine.Transform::TransformPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Vector3&)",
                                                   [this](Object* transform, const float* point, float* out) {
                                                       const int node = NodeOfComponent(transform);
                                                       NuvroEngine::Vector3 world{point[0], point[1], point[2]};
                                                       if (node >= 0)
                                                       {
                                                           const Node& n = m_Nodes[static_cast<size_t>(node)];
                                                           const NuvroEngine::Vector3 turned = NuvroEngine::Quaternion::op_Multiply(n.rotation, world);
                                                           world = NuvroEngine::Vector3{turned.x + n.position.x, turned.y + n.position.y, turned.z + n.position.z};
                                                       }
                                                       out[0] = world.x;
                                                       out[1] = world.y;
                                                       out[2] = world.z;
                                                   });
    // The rectangle is stored per node, not worked out from anchors, pivot and size delta. A test
    // that needs a new rectangle after a layout change has to set it with SetRect.
    fakes.Add<void(Object*, float*)>("NuvroEngine.RectTransform::get_rect_Injected(NuvroEngine.Rect&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Rect r = node >= 0 ? m_Nodes[static_cast<size_t>(node)].rect : NuvroEngine::Rect{0, 0, 0, 0};
        out[0] = r.x;
        out[1] = r.y;
        out[2] = r.width;
        out[3] = r.height;
    });
    fakes.Add<void(Object*, float*)>("NuvroEngine.RectTransform::get_anchorMin_Injected(NuvroEngine.Vector2&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Vector2 v = node >= 0 ? m_Nodes[static_cast<size_t>(node)].anchorMin : NuvroEngine::Vector2{0, 0};
        out[0] = v.x;
        out[1] = v.y;
    });
    // Stores the value and nothing else: changing an anchor does not move or resize the node's
    // rectangle.
    fakes.Add<void(Object*, const float*)>("NuvroEngine.RectTransform::set_anchorMin_Injected(NuvroEngine.Vector2&)", [this](Object* transform, const float* in) {
        const int node = NodeOfComponent(transform);
        if (node >= 0)
            m_Nodes[static_cast<size_t>(node)].anchorMin = NuvroEngine::Vector2{in[0], in[1]};
    });
    fakes.Add<void(Object*, float*)>("NuvroEngine.RectTransform::get_anchorMax_Injected(NuvroEngine.Vector2&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Vector2 v = node >= 0 ? m_Nodes[static_cast<size_t>(node)].anchorMax : NuvroEngine::Vector2{0, 0};
        out[0] = v.x;
        out[1] = v.y;
    });
    fakes.Add<void(Object*, const float*)>("NuvroEngine.RectTransform::set_anchorMax_Injected(NuvroEngine.Vector2&)", [this](Object* transform, const float* in) {
        const int node = NodeOfComponent(transform);
        if (node >= 0)
            m_Nodes[static_cast<size_t>(node)].anchorMax = NuvroEngine::Vector2{in[0], in[1]};
    });
    // Anchored, local and world position all read the same stored vector, so a position written
    // through one of them is seen by the others. This call gives its x and y.
    fakes.Add<void(Object*, float*)>("NuvroEngine.RectTransform::get_anchoredPosition_Injected(NuvroEngine.Vector2&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Vector3 p = node >= 0 ? m_Nodes[static_cast<size_t>(node)].position : NuvroEngine::Vector3{0, 0, 0};
        out[0] = p.x;
        out[1] = p.y;
    });
    // Writes x and y separately so that the z set through the local position or SetPosition
    // survives.
    fakes.Add<void(Object*, const float*)>("NuvroEngine.RectTransform::set_anchoredPosition_Injected(NuvroEngine.Vector2&)", [this](Object* transform, const float* in) {
        const int node = NodeOfComponent(transform);
        if (node >= 0)
        {
            m_Nodes[static_cast<size_t>(node)].position.x = in[0];
            m_Nodes[static_cast<size_t>(node)].position.y = in[1];
        }
    });
    fakes.Add<void(Object*, float*)>("NuvroEngine.Transform::get_localPosition_Injected(NuvroEngine.Vector3&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Vector3 p = node >= 0 ? m_Nodes[static_cast<size_t>(node)].position : NuvroEngine::Vector3{0, 0, 0};
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
    });
    // Replaces all three coordinates, so it also changes what the anchored and world position
    // calls answer for this node.
    fakes.Add<void(Object*, const float*)>("NuvroEngine.Transform::set_localPosition_Injected(NuvroEngine.Vector3&)", [this](Object* transform, const float* in) {
        const int node = NodeOfComponent(transform);
        if (node >= 0)
            m_Nodes[static_cast<size_t>(node)].position = NuvroEngine::Vector3{in[0], in[1], in[2]};
    });
    // Without a node the pivot answers the centre, (0.5, 0.5), where the neighbouring reads answer
    // zeros.
    fakes.Add<void(Object*, float*)>("NuvroEngine.RectTransform::get_pivot_Injected(NuvroEngine.Vector2&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Vector2 p = node >= 0 ? m_Nodes[static_cast<size_t>(node)].pivot : NuvroEngine::Vector2{0.5f, 0.5f};
        out[0] = p.x;
        out[1] = p.y;
    });
    fakes.Add<void(Object*, const float*)>("NuvroEngine.RectTransform::set_pivot_Injected(NuvroEngine.Vector2&)", [this](Object* transform, const float* in) {
        const int node = NodeOfComponent(transform);
        if (node >= 0)
            m_Nodes[static_cast<size_t>(node)].pivot = NuvroEngine::Vector2{in[0], in[1]};
    });
    // Registers both matrix calls with one body. They are pure translations that differ in the
    // sign of the offset, so each is the inverse of the other.
    for (int sign : {1, -1})
    {
        const char* name = sign > 0 ? "NuvroEngine.Transform::get_localToWorldMatrix_Injected(NuvroEngine.Matrix4x4&)"
                                    : "NuvroEngine.Transform::get_worldToLocalMatrix_Injected(NuvroEngine.Matrix4x4&)";
        // The sign is captured by value because each callback needs its own and the loop variable
        // is gone by the time they are called.
        fakes.Add<void(Object*, float*)>(name, [this, sign](Object* transform, float* out) {
            const int node = NodeOfComponent(transform);
            const NuvroEngine::Vector3 p = node >= 0 ? m_Nodes[static_cast<size_t>(node)].position : NuvroEngine::Vector3{0, 0, 0};
            // Indices 0, 5, 10 and 15 are the diagonal of a four by four matrix, and they are the
            // multiples of five below 16; setting them to one gives the identity.
            for (int i = 0; i < 16; ++i)
                out[i] = i % 5 == 0 ? 1.0f : 0.0f;
            // The matrix is laid out by columns, so elements 12 to 14 hold the translation. For a
            // node at (3, 4, 0) local-to-world gets 3, 4, 0 and world-to-local gets -3, -4, 0. The
            // node's rotation does not enter the matrix, although TransformPoint applies it.
            out[12] = sign * p.x;
            out[13] = sign * p.y;
            out[14] = sign * p.z;
        });
    }
    fakes.Add<void(Object*, float*)>("NuvroEngine.RectTransform::get_sizeDelta_Injected(NuvroEngine.Vector2&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Vector2 v = node >= 0 ? m_Nodes[static_cast<size_t>(node)].sizeDelta : NuvroEngine::Vector2{0, 0};
        out[0] = v.x;
        out[1] = v.y;
    });
    // The size delta is kept apart from the rectangle: a layout test reads the written value back
    // through SizeDelta, while the rectangle call goes on answering the old one.
    fakes.Add<void(Object*, const float*)>("NuvroEngine.RectTransform::set_sizeDelta_Injected(NuvroEngine.Vector2&)", [this](Object* transform, const float* in) {
        const int node = NodeOfComponent(transform);
        if (node >= 0)
            m_Nodes[static_cast<size_t>(node)].sizeDelta = NuvroEngine::Vector2{in[0], in[1]};
    });
    // Changes the flag alone. No enable or disable message is sent from here, so a test that
    // depends on one must call it itself.
    fakes.Add<void(Object*, bool)>("NuvroEngine.GameObject::SetActive(System.Boolean)", [this](Object* gameObject, bool active) {
        ++m_StructureChanges;
        const int node = NodeOfGameObject(gameObject);
        if (node >= 0)
            m_Nodes[static_cast<size_t>(node)].active = active;
    });
    // Answers the same vector as the local position, so a child's position is not offset by its
    // parent's.
    fakes.Add<void(Object*, float*)>("NuvroEngine.Transform::get_position_Injected(NuvroEngine.Vector3&)", [this](Object* transform, float* out) {
        const int node = NodeOfComponent(transform);
        const NuvroEngine::Vector3 p = node >= 0 ? m_Nodes[static_cast<size_t>(node)].position : NuvroEngine::Vector3{0, 0, 0};
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
    });
    // Undoes TransformPoint in the opposite order: the position is subtracted first and the
    // rotation is then turned back. For a node at (5, 0, 0) without rotation, (6, 2, 0) becomes
    // (1, 2, 0) again.
    fakes.Add<void(Object*, const float*, float*)>("NuvroEngine.Transform::InverseTransformPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Vector3&)",
                                                   [this](Object* transform, const float* point, float* out) {
                                                       const int node = NodeOfComponent(transform);
                                                       NuvroEngine::Vector3 local{point[0], point[1], point[2]};
                                                       if (node >= 0)
                                                       {
                                                           const Node& n = m_Nodes[static_cast<size_t>(node)];
                                                           // Negating the vector part gives the conjugate,
                                                           // which is the inverse only of a quaternion of
                                                           // length one, so nodes should be given unit
                                                           // rotations.
                                                           const NuvroEngine::Quaternion back{-n.rotation.x, -n.rotation.y, -n.rotation.z, n.rotation.w};
                                                           local = NuvroEngine::Quaternion::op_Multiply(
                                                               back, NuvroEngine::Vector3{local.x - n.position.x, local.y - n.position.y, local.z - n.position.z});
                                                       }
                                                       out[0] = local.x;
                                                       out[1] = local.y;
                                                       out[2] = local.z;
                                                   });
    // Screen points are world points: an overlay canvas at the origin, rects unrotated.
    fakes.Add<bool(const Vector2f*, Object*, Object*)>(
        "NuvroEngine.RectTransformUtility::PointInRectangle_Injected(NuvroEngine.Vector2&,NuvroEngine.RectTransform,NuvroEngine.Camera)",
        [this](const Vector2f* screenPoint, Object* rect, Object*) {
            const float* point = reinterpret_cast<const float*>(screenPoint);
            const int node = NodeOfComponent(rect);
            if (node < 0)
                return false;
            const Node& n = m_Nodes[static_cast<size_t>(node)];
            // The point is made relative to the node's position before it is compared with the
            // local rectangle. With a rectangle of (-50, -50, 100, 100) at (200, 100), the point
            // (250, 150) becomes (50, 50).
            const float x = point[0] - n.position.x;
            const float y = point[1] - n.position.y;
            // All four edges count as inside: in that example x = 50 is still a hit, and the point
            // (251, 150) misses with x = 51.
            return x >= n.rect.x && x <= n.rect.x + n.rect.width && y >= n.rect.y && y <= n.rect.y + n.rect.height;
        });
    // A colour written through SetColor wins outright. Until then the renderer is white, with the
    // alpha that the test stored for it or 1 without one, so a stored alpha has no effect once a
    // colour has been set.
    fakes.Add<void(Object*, ColorRGBAf*)>("NuvroEngine.CanvasRenderer::GetColor_Injected(NuvroEngine.Color&)", [this](Object* renderer, ColorRGBAf* color) {
        float* out = reinterpret_cast<float*>(color);
        if (auto set = canvasRendererColors.find(renderer); set != canvasRendererColors.end())
        {
            out[0] = set->second.r;
            out[1] = set->second.g;
            out[2] = set->second.b;
            out[3] = set->second.a;
            return;
        }
        auto found = canvasRendererAlpha.find(renderer);
        out[0] = out[1] = out[2] = 1.0f;
        out[3] = found != canvasRendererAlpha.end() ? found->second : 1.0f;
    });
    fakes.Add<void(Object*, const ColorRGBAf*)>("NuvroEngine.CanvasRenderer::SetColor_Injected(NuvroEngine.Color&)", [this](Object* renderer, const ColorRGBAf* color) {
        const float* in = reinterpret_cast<const float*>(color);
        canvasRendererColors[renderer] = NuvroEngine::Color{in[0], in[1], in[2], in[3]};
    });
    // The pair holds the interactable flag first and the ignore-parent flag second. A group
    // without an entry is interactable and does not ignore its parents.
    fakes.Add<bool(Object*)>("NuvroEngine.CanvasGroup::get_interactable()", [this](Object* group) {
        auto found = canvasGroupFlags.find(group);
        return found == canvasGroupFlags.end() || found->second.first;
    });
    fakes.Add<bool(Object*)>("NuvroEngine.CanvasGroup::get_ignoreParentGroups()", [this](Object* group) {
        auto found = canvasGroupFlags.find(group);
        return found != canvasGroupFlags.end() && found->second.second;
    });
    // An animator counts as having playables unless the test says otherwise, so only the negative
    // case needs an entry.
    fakes.Add<bool(Object*)>("NuvroEngine.Animator::get_hasBoundPlayables()", [this](Object* animator) {
        auto found = animatorHasPlayables.find(animator);
        return found == animatorHasPlayables.end() || found->second;
    });
    // Set and reset calls go to one list without naming the animator, so a test can check that old
    // triggers are reset before a new one is set. A trigger called Pressed is recorded as "set
    // Pressed".
    fakes.Add<void(Object*, System::String*)>("NuvroEngine.Animator::SetTriggerString(System.String)", [this](Object*, System::String* name) {
        animatorCalls.push_back("set " + (name != nullptr ? name->ToUtf8() : std::string("null")));
    });
    fakes.Add<void(Object*, System::String*)>("NuvroEngine.Animator::ResetTriggerString(System.String)", [this](Object*, System::String* name) {
        animatorCalls.push_back("reset " + (name != nullptr ? name->ToUtf8() : std::string("null")));
    });
    // Time stands still unless the test changes these fields; StepCoroutines does not advance them
    // either.
    fakes.Add<float()>("NuvroEngine.Time::get_deltaTime()", [this] { return deltaTime; });
    fakes.Add<float()>("NuvroEngine.Time::get_unscaledDeltaTime()", [this] { return unscaledDeltaTime; });
    // The script object exists already when this is called, so the host only marks it as alive and
    // gives it a node with a plain transform at the top of the scene. A null name leaves no entry,
    // and the object's name then reads as empty.
    fakes.Add<void(Object*, Object*)>("NuvroEngine.GameObject::Internal_CreateGameObject(NuvroEngine.GameObject,System.String)",
                                      [this](Object* gameObject, Object* name) {
                                          auto* created = static_cast<NuvroEngine::GameObject*>(gameObject);
                                          created->m_CachedPtr = NuvroEngine::FakeNativeObject();
                                          AddNode(Ref<NuvroEngine::GameObject>(created), NuvroEngine::NewFakeEngineObject<NuvroEngine::Transform>(), -1);
                                          if (name != nullptr)
                                              names[gameObject] = static_cast<System::String*>(name)->ToUtf8();
                                      })
        .Static();
    // The flag for keeping the world position is ignored and the stored position does not change.
    // A null parent, or one without a node, makes the object top-level.
    fakes.Add<void(Object*, Object*, bool)>("NuvroEngine.Transform::SetParent(NuvroEngine.Transform,System.Boolean)",
                                            [this](Object* transform, Object* parent, bool) {
                                                ++m_StructureChanges;
                                                const int node = NodeOfComponent(transform);
                                                if (node >= 0)
                                                    m_Nodes[static_cast<size_t>(node)].parent = parent != nullptr ? NodeOfComponent(parent) : -1;
                                            });
    // The walk starts at the transform itself, so a transform counts as its own child. An unknown
    // parent gives -1, which no node in the walk can equal, so the answer is false.
    fakes.Add<bool(Object*, Object*)>("NuvroEngine.Transform::IsChildOf(NuvroEngine.Transform)", [this](Object* transform, Object* parent) {
        const int wanted = NodeOfComponent(parent);
        for (int node = NodeOfComponent(transform); node >= 0; node = m_Nodes[static_cast<size_t>(node)].parent)
            if (node == wanted)
                return true;
        return false;
    });
    // An object whose layer was never set reads as layer 0, since the map creates a zero entry for
    // it.
    fakes.Add<int32_t(Object*)>("NuvroEngine.GameObject::get_layer()", [this](Object* gameObject) { return layers[gameObject]; });
    fakes.Add<void(Object*, int32_t)>("NuvroEngine.GameObject::set_layer(System.Int32)", [this](Object* gameObject, int32_t layer) { layers[gameObject] = layer; });
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.Object::Internal_CloneSingle(NuvroEngine.Object)", [this](Object* original) { return Clone(original); }).Static();
    // Carried out at once, with the delay ignored, so the object is already dead when the call
    // returns and a test has no frame end to wait for.
    fakes.Add<void(Object*, float)>("NuvroEngine.Object::Destroy(NuvroEngine.Object,System.Single)", [this](Object* object, float) { DestroyObject(object); }).Static();
    // As with cameras, asking for the state of an unknown canvas creates a record with defaults,
    // and the setters write into that same record.
    fakes.Add<bool(Object*)>("NuvroEngine.Canvas::get_overrideSorting()", [this](Object* canvas) { return canvasStates[canvas].overrideSorting; });
    fakes.Add<void(Object*, bool)>("NuvroEngine.Canvas::set_overrideSorting(System.Boolean)", [this](Object* canvas, bool value) { canvasStates[canvas].overrideSorting = value; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Canvas::get_sortingOrder()", [this](Object* canvas) { return canvasStates[canvas].sortingOrder; });
    fakes.Add<void(Object*, int32_t)>("NuvroEngine.Canvas::set_sortingOrder(System.Int32)", [this](Object* canvas, int32_t value) { canvasStates[canvas].sortingOrder = value; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Canvas::get_sortingLayerID()", [this](Object* canvas) { return canvasStates[canvas].sortingLayerID; });
    fakes.Add<void(Object*, int32_t)>("NuvroEngine.Canvas::set_sortingLayerID(System.Int32)", [this](Object* canvas, int32_t value) { canvasStates[canvas].sortingLayerID = value; });
    // A group without an entry is opaque; writing the alpha creates the entry.
    fakes.Add<float(Object*)>("NuvroEngine.CanvasGroup::get_alpha()", [this](Object* group) {
        auto found = canvasGroupAlpha.find(group);
        return found != canvasGroupAlpha.end() ? found->second : 1.0f;
    });
    fakes.Add<void(Object*, float)>("NuvroEngine.CanvasGroup::set_alpha(System.Single)", [this](Object* group, float value) { canvasGroupAlpha[group] = value; });
    // Shares its field with the unscaled time below, so setting that one value moves both clocks
    // together.
    fakes.Add<float()>("NuvroEngine.Time::get_realtimeSinceStartup()", [this] { return unscaledTime; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Canvas::get_renderMode()", [this](Object* canvas) { return canvasStates[canvas].renderMode; });
    fakes.Add<bool(Object*)>("NuvroEngine.Canvas::get_isRootCanvas()", [this](Object* canvas) { return canvasStates[canvas].isRoot; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Canvas::get_targetDisplay()", [this](Object* canvas) { return canvasStates[canvas].targetDisplay; });
    // Each write is recorded before it is stored, even when the value is the same, so a test can
    // count redundant writes. Setting 1.5 adds "scaleFactor 1.5".
    fakes.Add<void(Object*, float)>("NuvroEngine.Canvas::set_scaleFactor(System.Single)", [this](Object* canvas, float value) {
        canvasWrites.push_back("scaleFactor " + FloatText(value));
        canvasStates[canvas].scaleFactor = value;
    });
    fakes.Add<void(Object*, float)>("NuvroEngine.Canvas::set_referencePixelsPerUnit(System.Single)", [this](Object* canvas, float value) {
        canvasWrites.push_back("referencePixelsPerUnit " + FloatText(value));
        canvasStates[canvas].referencePixelsPerUnit = value;
    });
    fakes.Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return screenWidth; });
    fakes.Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return screenHeight; });
    fakes.Add<float()>("NuvroEngine.Screen::get_dpi()", [this] { return screenDpi; });
    // Sizes are looked up by the display's native handle. An unknown handle gives 0 by 0, so both
    // outputs are written in either case.
    fakes.Add<void(System::IntPtr, int32_t*, int32_t*)>("NuvroEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
                                                      [this](System::IntPtr handle, int32_t* width, int32_t* height) {
                                                          const auto found = displayRenderingSizes.find(reinterpret_cast<intptr_t>(handle.m_value));
                                                          *width = found != displayRenderingSizes.end() ? found->second.first : 0;
                                                          *height = found != displayRenderingSizes.end() ? found->second.second : 0;
                                                      })
        .Static();
    fakes.Add<float()>("NuvroEngine.Time::get_unscaledTime()", [this] { return unscaledTime; });
    fakes.Add<int32_t()>("NuvroEngine.Cursor::get_lockState()", [this] { return cursorLockState; });
    fakes.Add<int32_t()>("NuvroEngine.SystemInfo::GetOperatingSystemFamily()", [this] { return operatingSystemFamily; });
    // Passes the coordinates through without converting them to another display; the returned
    // display index is the one that the test chose.
    fakes.Add<int32_t(int32_t, int32_t, int32_t*, int32_t*)>("NuvroEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
                                                           [this](int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY) {
                                                               *relativeX = x;
                                                               *relativeY = y;
                                                               return pointerDisplay;
                                                           })
        .Static();
    AddRecordingMeshCalls(fakes, &meshUploads);
    // Rect offsets: blocks of left, right, top and bottom, named by a counter.
    fakes.Add<intptr_t()>("NuvroEngine.RectOffset::InternalCreate", [this] {
             // The handle comes from a counter that only grows, so a destroyed block's handle is
             // not given out again and a stale one cannot reach a newer block.
             m_RectOffsets[++m_LastRectOffset] = {0, 0, 0, 0};
             return m_LastRectOffset;
         })
        .Static();
    fakes.Add<void(intptr_t)>("NuvroEngine.RectOffset::InternalDestroy", [this](intptr_t block) { m_RectOffsets.erase(block); }).Static();
    // Returns a reference into the stored block, so the same helper serves reading and writing.
    // Index 0 is left, 1 right, 2 top and 3 bottom.
    auto side = [this](Object* offset, int index) -> int32_t& { return m_RectOffsets[static_cast<NuvroEngine::RectOffset*>(offset)->m_Ptr][static_cast<size_t>(index)]; };
    // The order of the names must match the indices that the helper uses, here and in the setters,
    // because the loop pairs them by position.
    static const char* const getters[] = {"NuvroEngine.RectOffset::get_left", "NuvroEngine.RectOffset::get_right", "NuvroEngine.RectOffset::get_top",
                                          "NuvroEngine.RectOffset::get_bottom"};
    static const char* const setters[] = {"NuvroEngine.RectOffset::set_left", "NuvroEngine.RectOffset::set_right", "NuvroEngine.RectOffset::set_top",
                                          "NuvroEngine.RectOffset::set_bottom"};
    for (int index = 0; index < 4; ++index)
    {
        // The helper is copied into each callback: it is a local of this constructor, so a
        // reference to it would dangle once construction ends.
        fakes.Add<int32_t(Object*)>(getters[index], [side, index](Object* offset) { return side(offset, index); });
        fakes.Add<void(Object*, int32_t)>(setters[index], [side, index](Object* offset, int32_t value) { side(offset, index) = value; });
    }
    // Sums the two sides on each read instead of storing a total, so a change of either side shows
    // at once. Left 3 and right 5 give 8.
    fakes.Add<int32_t(Object*)>("NuvroEngine.RectOffset::get_horizontal", [side](Object* offset) { return side(offset, 0) + side(offset, 1); });
    fakes.Add<int32_t(Object*)>("NuvroEngine.RectOffset::get_vertical", [side](Object* offset) { return side(offset, 2) + side(offset, 3); });
    fakes.Add<void(Object*, Object*)>("NuvroEngine.Object::SetName(NuvroEngine.Object,System.String)", [this](Object* object, Object* name) {
             names[object] = System::String::Utf8Of(static_cast<System::String*>(name));
         })
        .Static();
    // Flags are only recorded for the test to look at; nothing in this host acts on them.
    fakes.Add<void(Object*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)", [this](Object* object, int32_t flags) { hideFlags[object] = flags; });
    fakes.Add<Object*()>("NuvroEngine.Texture2D::get_whiteTexture()", [this] {
             if (m_WhiteTexture.Get() == nullptr)
                 m_WhiteTexture = NuvroEngine::NewFakeEngineObject<NuvroEngine::Texture2D>();
             return static_cast<Object*>(m_WhiteTexture.Get());
         })
        .Static();
    fakes.Add<Object*()>("NuvroEngine.Canvas::GetDefaultCanvasMaterial()", [this] { return static_cast<Object*>(defaultCanvasMaterial.Get()); }).Static();
    // Drops the mesh and counts the call, but keeps the materials and the texture, so a test can
    // still read what was last set on the renderer.
    fakes.Add<void(Object*)>("NuvroEngine.CanvasRenderer::Clear()", [this](Object* renderer) {
        RendererDraw& draw = canvasRendererDraws[renderer];
        draw.mesh = nullptr;
        ++draw.clears;
    });
    // Counts each call, including one with a null mesh, so the number shows how often a mesh was
    // handed over and not how many there were.
    fakes.Add<void(Object*, Object*)>("NuvroEngine.CanvasRenderer::SetMesh(NuvroEngine.Mesh)", [this](Object* renderer, Object* mesh) {
        RendererDraw& draw = canvasRendererDraws[renderer];
        draw.mesh = mesh;
        ++draw.meshesSet;
    });
    fakes.Add<int32_t(Object*)>("NuvroEngine.CanvasRenderer::get_materialCount()",
                                [this](Object* renderer) { return static_cast<int32_t>(canvasRendererDraws[renderer].materials.size()); });
    // Growing adds empty slots and shrinking discards the last ones. A negative count is treated
    // as 0, since converting it to size_t would ask for a huge vector.
    fakes.Add<void(Object*, int32_t)>("NuvroEngine.CanvasRenderer::set_materialCount(System.Int32)", [this](Object* renderer, int32_t count) {
        canvasRendererDraws[renderer].materials.resize(static_cast<size_t>(std::max(count, 0)));
    });
    fakes.Add<void(Object*, Object*, int32_t)>("NuvroEngine.CanvasRenderer::SetMaterial(NuvroEngine.Material,System.Int32)",
                                               [this](Object* renderer, Object* material, int32_t index) {
                                                   RendererDraw& draw = canvasRendererDraws[renderer];
                                                   // The material count has to be set first: a material
                                                   // for a slot that does not exist is dropped. With a
                                                   // count of 1, index 0 is stored and index 1 is
                                                   // ignored.
                                                   if (index >= 0 && static_cast<size_t>(index) < draw.materials.size())
                                                       draw.materials[static_cast<size_t>(index)] = material;
                                               });
    fakes.Add<void(Object*, Object*)>("NuvroEngine.CanvasRenderer::SetTexture(NuvroEngine.Texture)",
                                      [this](Object* renderer, Object* texture) { canvasRendererDraws[renderer].texture = texture; });
}

// Resets the class-wide state that UI code has built up and then lets go of the host's own script
// objects. It must run while the script runtime is still up, as the test fixture does by resetting
// the host before it calls Shutdown.
FakeUIHost::~FakeUIHost()
{
    EventExecution::ResetForTests();
    CanvasUpdateRegistry::ResetForTests();
    ClipperRegistry::ResetForTests();
    // The graphics' shared builder, mesh, material and white texture are script objects:
    // a test that stops the runtime after this host must find none of them held.
    Graphic::ResetForTests();
    // Lists the pools keep outlive the script runtime: a test that stops it leaves none.
    ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
    // Each element type has a pool of its own, so a pool for a further type needs its own reset
    // here or in the test fixture.
    ListPool<Ref<NuvroEngine::Component>>::ResetForTests();
    ListPool<Ref<Mask>>::ResetForTests();
    ListPool<Ref<MaskableGraphic>>::ResetForTests();
    ListPool<Ref<RectMask2D>>::ResetForTests();
    // The references are cleared here explicitly, so all of them are gone by the end of this body,
    // whatever the order of the member declarations.
    m_WhiteTexture = nullptr;
    defaultCanvasMaterial = nullptr;
    mainCamera = nullptr;
    m_Running.clear();
    m_Attached.clear();
    // The nodes hold the game objects and their component lists. No index into them may be used
    // after this point.
    m_Nodes.clear();
}

// Makes a top-level object, or a child of the given parent, with a plain transform. A parent that
// the host does not know is treated as no parent.
Ref<NuvroEngine::GameObject> FakeUIHost::NewGameObject(NuvroEngine::GameObject* parent)
{
    Node node;
    node.gameObject = NuvroEngine::NewFakeEngineObject<NuvroEngine::GameObject>();
    node.transform = NuvroEngine::NewFakeEngineObject<NuvroEngine::Transform>();
    node.parent = parent != nullptr ? NodeOfGameObject(parent) : -1;
    // The vector stores a copy, so later changes must go to m_Nodes.back() and not to the local
    // node; that is why the transform is added to the stored node's components below.
    m_Nodes.push_back(node);
    const int index = static_cast<int>(m_Nodes.size()) - 1;
    // The transform is recorded twice: here so that NodeOfComponent can map it to its node, and as
    // the node's first component so that component searches find it.
    m_Attached.push_back(Attached{Ref<NuvroEngine::Component>(node.transform.Get()), index, true});
    m_Nodes.back().components.push_back(Ref<NuvroEngine::Component>(node.transform.Get()));
    ++m_StructureChanges;
    return node.gameObject;
}

// Makes an object with a rect transform and the given geometry in one step. The position serves as
// anchored, local and world position alike, and the rectangle is relative to it.
Ref<NuvroEngine::GameObject> FakeUIHost::NewRectGameObject(NuvroEngine::Rect rect, NuvroEngine::Vector3 position, NuvroEngine::Quaternion rotation,
                                                           NuvroEngine::GameObject* parent)
{
    Node node;
    node.gameObject = NuvroEngine::NewFakeEngineObject<NuvroEngine::GameObject>();
    node.transform = Ref<NuvroEngine::Transform>(NuvroEngine::NewFakeEngineObject<NuvroEngine::RectTransform>().Get());
    node.parent = parent != nullptr ? NodeOfGameObject(parent) : -1;
    node.rect = rect;
    node.position = position;
    node.rotation = rotation;
    m_Nodes.push_back(node);
    const int index = static_cast<int>(m_Nodes.size()) - 1;
    m_Attached.push_back(Attached{Ref<NuvroEngine::Component>(node.transform.Get()), index, true});
    m_Nodes.back().components.push_back(Ref<NuvroEngine::Component>(node.transform.Get()));
    return node.gameObject;
}

// Gives a test a plain behaviour on a top-level object of its own, for cases where only its
// identity or its coroutines matter.
Ref<NuvroEngine::NovaBehaviour> FakeUIHost::NewBehaviour()
{
    Ref<NuvroEngine::GameObject> gameObject = NewGameObject();
    return AddComponent<NuvroEngine::NovaBehaviour>(gameObject.Get());
}

// Registers an existing game object and transform and returns the new node's index. Appending can
// move the nodes in memory, so a caller must not hold a reference to a Node across this call;
// indices remain valid.
int FakeUIHost::AddNode(Ref<NuvroEngine::GameObject> gameObject, Ref<NuvroEngine::Transform> transform, int parent)
{
    Node node;
    node.gameObject = std::move(gameObject);
    node.transform = std::move(transform);
    node.parent = parent;
    m_Nodes.push_back(node);
    const int index = static_cast<int>(m_Nodes.size()) - 1;
    // Read back from the stored node because both parameters have been moved from and no longer
    // hold the objects.
    m_Attached.push_back(Attached{Ref<NuvroEngine::Component>(m_Nodes.back().transform.Get()), index, true});
    m_Nodes.back().components.push_back(Ref<NuvroEngine::Component>(m_Nodes.back().transform.Get()));
    ++m_StructureChanges;
    return index;
}

// The engine's instantiation: the object's whole hierarchy copied, at the top of the scene;
// references between the copied objects point at the copies, owned serializable objects
// (events, lists of options) are copied too and every other reference is shared.
Ref<ScriptRuntime::Object> FakeUIHost::Clone(ScriptRuntime::Object* original)
{
    // A component can be cloned as well: its whole game object is then copied, and the copy of
    // that component is what the caller gets.
    const bool isGameObject = ScriptRuntime::GetObjectClass(original) == ScriptRuntime::ClassOf<NuvroEngine::GameObject>();
    const int root = isGameObject ? NodeOfGameObject(original) : NodeOfComponent(original);
    if (root < 0)
        return Ref<ScriptRuntime::Object>();
    std::vector<int> nodes{root};
    // One pass is enough because a node joins the list before its children are examined. With 0
    // holding 1 and 1 holding 2, node 1 is added for its parent 0 and node 2 then for its parent
    // 1.
    for (int other = root + 1; other < static_cast<int>(m_Nodes.size()); ++other)
    {
        const int parent = m_Nodes[static_cast<size_t>(other)].parent;
        if (std::find(nodes.begin(), nodes.end(), parent) != nodes.end())
            nodes.push_back(other);
    }
    // Maps each original object to its copy. It is filled for the whole hierarchy before any
    // reference is redirected, and RemapReferences adds the owned objects that it copies.
    std::map<const ScriptRuntime::Object*, ScriptRuntime::Object*> copies;
    std::map<int, int> copiedNodes;
    std::vector<Ref<ScriptRuntime::Object>> made;
    for (int index : nodes)
    {
        // A copy and not a reference: AddNode below appends to m_Nodes, which may move the
        // original while its fields are still needed.
        const Node source = m_Nodes[static_cast<size_t>(index)];
        Ref<NuvroEngine::GameObject> gameObject = NuvroEngine::NewFakeEngineObject<NuvroEngine::GameObject>();
        // Allocated from the source transform's own class, so a rect transform is copied as a rect
        // transform.
        Ref<NuvroEngine::Transform> transform(static_cast<NuvroEngine::Transform*>(ScriptRuntime::AllocateObject(ScriptRuntime::GetObjectClass(source.transform.Get()))));
        transform->m_CachedPtr = NuvroEngine::FakeNativeObject();
        // Parents come before their children in the list, so the parent's copy is already in the
        // map. Only the root copy is made top-level.
        const int parent = index == root ? -1 : copiedNodes[source.parent];
        const int copy = AddNode(gameObject, transform, parent);
        copiedNodes[index] = copy;
        // Taken after AddNode, so that it refers to the node's final place; Attach in the loop
        // below grows m_Attached and this node's component list, but not m_Nodes.
        Node& target = m_Nodes[static_cast<size_t>(copy)];
        target.active = source.active;
        target.rect = source.rect;
        target.position = source.position;
        target.rotation = source.rotation;
        target.pivot = source.pivot;
        target.sizeDelta = source.sizeDelta;
        target.anchorMin = source.anchorMin;
        target.anchorMax = source.anchorMax;
        // A source named Panel gives a copy named "Panel(Clone)". A source without a name entry
        // leaves the copy without one.
        if (auto name = names.find(source.gameObject.Get()); name != names.end())
            names[gameObject.Get()] = name->second + "(Clone)";
        if (auto layer = layers.find(source.gameObject.Get()); layer != layers.end())
            layers[gameObject.Get()] = layer->second;
        copies[source.gameObject.Get()] = gameObject.Get();
        copies[source.transform.Get()] = transform.Get();
        // Slot 0 is the transform, which AddNode has already registered for the copy.
        for (size_t c = 1; c < source.components.size(); ++c)
        {
            const NuvroEngine::Component* component = source.components[c].Get();
            // Destroyed components stay in the list with a null pointer and must not come back to
            // life in the copy.
            if (component == nullptr || component->m_CachedPtr == nullptr)
                continue;
            Ref<NuvroEngine::Component> clone = ScriptRuntime::MemberwiseClone(component);
            // The memberwise copy carries the original's native pointer; the clone needs its own,
            // so that destroying one does not make both count as the same engine object.
            clone->m_CachedPtr = NuvroEngine::FakeNativeObject();
            Attach(gameObject.Get(), clone.Get());
            // Attach marks the clone as enabled, so the original's flag is carried over
            // afterwards. Both lookups come after Attach because it can move the entries that they
            // point to.
            if (const Attached* state = FindAttached(component))
                FindAttached(clone.Get())->enabled = state->enabled;
            copies[component] = clone.Get();
            // Canvas and group state lives in tables keyed by object address, not in the
            // component's fields, so the memberwise copy does not bring it along.
            if (auto state = canvasStates.find(component); state != canvasStates.end())
                canvasStates[clone.Get()] = state->second;
            if (auto alpha = canvasGroupAlpha.find(component); alpha != canvasGroupAlpha.end())
                canvasGroupAlpha[clone.Get()] = alpha->second;
            made.push_back(Ref<ScriptRuntime::Object>(clone.Get()));
        }
    }
    // A second pass, because a component on the first node may refer to one on the last node,
    // whose copy did not exist while the first was being handled.
    for (const Ref<ScriptRuntime::Object>& object : made)
        RemapReferences(object.Get(), copies);
    // For a component that was skipped as destroyed there is no copy, and the result is null.
    return Ref<ScriptRuntime::Object>(copies[original]);
}

// What the engine's copy leaves out, the run-time state that is never saved, the copy takes
// from a freshly constructed object of its class.
static void ResetUnsavedFields(ScriptRuntime::Object* copy)
{
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(copy);
    // A whole object is constructed just to read its initial values, so the class's constructor
    // runs once for every object that is reset.
    Ref<ScriptRuntime::Object> fresh(ScriptRuntime::AllocateObject(klass));
    ScriptRuntime::RunConstructor(fresh.Get(), nullptr);
    // Each class lists only the fields that it declares, so the walk goes up through the parents
    // to reach the inherited ones.
    for (; klass != nullptr; klass = klass->parent)
    {
        for (const ScriptRuntime::Field* field : klass->fields)
        {
            // Lets through only instance fields marked as not serialized. Serialized fields keep
            // their copied values, and static fields belong to the class and have no place in the
            // object.
            if ((field->flags & ScriptRuntime::kFieldStatic) != 0 || (field->flags & ScriptRuntime::kFieldNotSerialized) == 0)
                continue;
            // Both objects have the same class, so a field lies at the same offset in each.
            char* to = reinterpret_cast<char*>(copy) + field->offset;
            const char* from = reinterpret_cast<const char*>(fresh.Get()) + field->offset;
            switch (field->type.code)
            {
            case ScriptRuntime::kTypeClass:
            case ScriptRuntime::kTypeGenericInst:
            case ScriptRuntime::kTypeObject:
            case ScriptRuntime::kTypeString:
            case ScriptRuntime::kTypeSzArray:
                // References are written with StoreReference instead of as raw bytes. The copy
                // then shares the object that the fresh instance made, such as an empty list, and
                // no longer the original's.
                ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(to), *reinterpret_cast<ScriptRuntime::Object* const*>(from));
                break;
            case ScriptRuntime::kTypeBoolean:
            case ScriptRuntime::kTypeI1:
            case ScriptRuntime::kTypeU1:
                std::memcpy(to, from, 1);
                break;
            case ScriptRuntime::kTypeChar:
            case ScriptRuntime::kTypeI2:
            case ScriptRuntime::kTypeU2:
                std::memcpy(to, from, 2);
                break;
            case ScriptRuntime::kTypeI4:
            case ScriptRuntime::kTypeU4:
            case ScriptRuntime::kTypeR4:
                std::memcpy(to, from, 4);
                break;
            case ScriptRuntime::kTypeI8:
            case ScriptRuntime::kTypeU8:
            case ScriptRuntime::kTypeR8:
                std::memcpy(to, from, 8);
                break;
            // A field of any other type, such as a struct, keeps the value that the memberwise
            // copy gave it.
            default:
                break;
            }
        }
    }
}

// Redirects an object's serialized references after a memberwise copy and recurses into the
// objects it owns. For a component whose label lies in the same hierarchy, the copy points at the
// label's copy; a sprite from outside stays the same sprite.
void FakeUIHost::RemapReferences(ScriptRuntime::Object* object, std::map<const ScriptRuntime::Object*, ScriptRuntime::Object*>& copies)
{
    // Done first, so that run-time references copied from the original are replaced by fresh ones
    // before the serialized ones are followed.
    ResetUnsavedFields(object);
    ScriptRuntime::Class* engineObject = ScriptRuntime::ClassOf<NuvroEngine::Object>();
    for (ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(object); klass != nullptr; klass = klass->parent)
    {
        for (const ScriptRuntime::Field* field : klass->fields)
        {
            // Only fields typed as a class or a generic instance are followed. Strings, arrays and
            // fields typed as plain object therefore go on sharing the original's value.
            if ((field->flags & (ScriptRuntime::kFieldStatic | ScriptRuntime::kFieldNotSerialized)) != 0 ||
                (field->type.code != ScriptRuntime::kTypeClass && field->type.code != ScriptRuntime::kTypeGenericInst))
                continue;
            auto** slot = reinterpret_cast<ScriptRuntime::Object**>(reinterpret_cast<char*>(object) + field->offset);
            ScriptRuntime::Object* value = *slot;
            if (value == nullptr)
                continue;
            // Covers the copied hierarchy and also owned objects met earlier: two fields that
            // shared one object in the original share one copy here.
            if (auto found = copies.find(value); found != copies.end())
            {
                ScriptRuntime::StoreReference(slot, found->second);
                continue;
            }
            ScriptRuntime::Class* valueClass = ScriptRuntime::GetObjectClass(value);
            // Engine objects outside the hierarchy, such as materials, are shared and not
            // duplicated, and so is an object whose class is not marked serializable.
            if (valueClass == engineObject || ScriptRuntime::IsSubclassOf(valueClass, engineObject) || (valueClass->flags & ScriptRuntime::kClassSerializable) == 0)
                continue;
            Ref<ScriptRuntime::Object> owned(ScriptRuntime::MemberwiseCloneObject(value));
            // Entered before the recursion, so an owned object that refers back to itself,
            // directly or through others, finds its copy and the recursion ends.
            copies[value] = owned.Get();
            ScriptRuntime::StoreReference(slot, owned.Get());
            RemapReferences(owned.Get(), copies);
        }
    }
}

// Destroys a game object with everything below it, or passes anything that is not a known game
// object on as a single object.
void FakeUIHost::DestroyObject(ScriptRuntime::Object* object)
{
    const int node = NodeOfGameObject(object);
    if (node < 0)
    {
        Destroy(static_cast<NuvroEngine::Object*>(object));
        return;
    }
    // The object, its components and everything below it; it leaves its parent.
    std::vector<int> doomed{node};
    // Collects the descendants as Clone does, each node joining once its parent is in the list.
    for (int other = node + 1; other < static_cast<int>(m_Nodes.size()); ++other)
        if (std::find(doomed.begin(), doomed.end(), m_Nodes[static_cast<size_t>(other)].parent) != doomed.end())
            doomed.push_back(other);
    for (int index : doomed)
    {
        Node& doomedNode = m_Nodes[static_cast<size_t>(index)];
        // Components that were destroyed earlier are skipped, so none is destroyed twice. The
        // transform goes here too, as the first component.
        for (const Ref<NuvroEngine::Component>& component : doomedNode.components)
            if (component.Get() != nullptr && component->m_CachedPtr != nullptr)
                NuvroEngine::DestroyFakeEngineObject(component.Get());
        NuvroEngine::DestroyFakeEngineObject(doomedNode.gameObject.Get());
    }
    // Only the top of the destroyed part leaves its parent, so it no longer counts among that
    // parent's children; the nodes below keep their links to each other. No node is erased,
    // because that would shift the indices stored elsewhere.
    m_Nodes[static_cast<size_t>(node)].parent = kDetached;
    ++m_StructureChanges;
}

// Registers a component as enabled on its object. It calls neither Awake nor OnEnable. On an
// unknown game object the component is recorded with node -1, so later lookups answer null or
// defaults.
void FakeUIHost::Attach(NuvroEngine::GameObject* gameObject, NuvroEngine::Component* component)
{
    ++m_StructureChanges;
    const int node = NodeOfGameObject(gameObject);
    m_Attached.push_back(Attached{Ref<NuvroEngine::Component>(component), node, true});
    if (node >= 0)
        m_Nodes[static_cast<size_t>(node)].components.push_back(Ref<NuvroEngine::Component>(component));
}

// Sets the object's own flag only; children keep theirs and are found inactive through
// ActiveInHierarchy. No enable or disable message is sent.
void FakeUIHost::SetActive(NuvroEngine::GameObject* gameObject, bool active)
{
    ++m_StructureChanges;
    const int node = NodeOfGameObject(gameObject);
    if (node >= 0)
        m_Nodes[static_cast<size_t>(node)].active = active;
}

// Switches the game object that owns the component, and with it all the components there. To
// switch a single component, use SetEnabled.
void FakeUIHost::SetActive(NuvroEngine::Component* component, bool active)
{
    ++m_StructureChanges;
    const int node = NodeOfComponent(component);
    if (node >= 0)
        m_Nodes[static_cast<size_t>(node)].active = active;
}

// Moves the node under another parent and leaves its stored position as it is. A null or unknown
// parent makes it top-level.
void FakeUIHost::SetParent(NuvroEngine::GameObject* gameObject, NuvroEngine::GameObject* parent)
{
    ++m_StructureChanges;
    const int node = NodeOfGameObject(gameObject);
    if (node >= 0)
        m_Nodes[static_cast<size_t>(node)].parent = parent != nullptr ? NodeOfGameObject(parent) : -1;
}

// Has the same effect as the set_enabled engine call, so a test and a script can be mixed freely.
// An unknown component changes nothing but the count.
void FakeUIHost::SetEnabled(NuvroEngine::Component* component, bool enabled)
{
    ++m_StructureChanges;
    if (Attached* attached = FindAttached(component))
        attached->enabled = enabled;
}

// Takes any component of the object, not just its transform, since the lookup goes by owning node.
// Neither the rectangle nor the structure count changes.
void FakeUIHost::SetPivot(const NuvroEngine::Component* transform, NuvroEngine::Vector2 pivot)
{
    const int node = NodeOfComponent(transform);
    if (node >= 0)
        m_Nodes[static_cast<size_t>(node)].pivot = pivot;
}

// Lets a test read what layout code has written through the engine call; a component without a
// node answers zero.
NuvroEngine::Vector2 FakeUIHost::SizeDelta(const NuvroEngine::Component* transform) const
{
    const int node = NodeOfComponent(transform);
    return node >= 0 ? m_Nodes[static_cast<size_t>(node)].sizeDelta : NuvroEngine::Vector2{0, 0};
}

// Sets the vector behind the anchored, local and world position together.
void FakeUIHost::SetPosition(const NuvroEngine::Component* transform, NuvroEngine::Vector3 position)
{
    const int node = NodeOfComponent(transform);
    if (node >= 0)
        m_Nodes[static_cast<size_t>(node)].position = position;
}

// This is how a rectangle changes after creation, as no engine call registered here writes it.
void FakeUIHost::SetRect(const NuvroEngine::Component* transform, NuvroEngine::Rect rect)
{
    const int node = NodeOfComponent(transform);
    if (node >= 0)
        m_Nodes[static_cast<size_t>(node)].rect = rect;
}

NuvroEngine::Vector2 FakeUIHost::AnchorMin(const NuvroEngine::Component* transform) const
{
    const int node = NodeOfComponent(transform);
    return node >= 0 ? m_Nodes[static_cast<size_t>(node)].anchorMin : NuvroEngine::Vector2{0, 0};
}

NuvroEngine::Vector2 FakeUIHost::AnchorMax(const NuvroEngine::Component* transform) const
{
    const int node = NodeOfComponent(transform);
    return node >= 0 ? m_Nodes[static_cast<size_t>(node)].anchorMax : NuvroEngine::Vector2{0, 0};
}

// Advances each running routine by one step, as one frame would. What a routine yields is not
// looked at, so a wait for seconds also lasts one step.
void FakeUIHost::StepCoroutines()
{
    // Works on a copy because a step may start or stop routines and so change m_Running. A routine
    // started during this pass has had its first step at the start and gets its next one in the
    // following call.
    std::vector<ScriptRuntime::IEnumerator> stepping = m_Running;
    for (const ScriptRuntime::IEnumerator& routine : stepping)
        if (!routine->MoveNext())
            std::erase_if(m_Running, [&](const ScriptRuntime::IEnumerator& running) { return running.Get() == routine.Get(); });
}

// A linear search that returns -1 for an unknown object. Destroyed game objects are still found,
// as their nodes are kept.
int FakeUIHost::NodeOfGameObject(const Object* gameObject) const
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].gameObject.Get() == gameObject)
            return static_cast<int>(i);
    return -1;
}

// Goes through m_Attached, which includes the transforms. The result is -1 for a component that
// was never attached and for a transform that has been replaced by a rect transform.
int FakeUIHost::NodeOfComponent(const Object* component) const
{
    for (const Attached& attached : m_Attached)
        if (attached.component.Get() == component)
            return attached.node;
    return -1;
}

// The returned pointer is valid only until something is added to m_Attached, so look it up again
// after Attach, AddNode or the creation of an object.
FakeUIHost::Attached* FakeUIHost::FindAttached(const Object* component)
{
    for (Attached& attached : m_Attached)
        if (attached.component.Get() == component)
            return &attached;
    return nullptr;
}

bool FakeUIHost::ActiveInHierarchy(int node) const
{
    // Without this test the loop would be skipped for an unknown object and the method would
    // answer true.
    if (node < 0)
        return false;
    // One inactive object anywhere on the way up is enough for false; reaching a top-level object
    // means that the whole chain is active.
    for (; node >= 0; node = m_Nodes[static_cast<size_t>(node)].parent)
        if (!m_Nodes[static_cast<size_t>(node)].active)
            return false;
    return true;
}

// Serves both kinds of search. With a slot in first it stores the earliest match and stops;
// without one it appends every match to the list, which must then not be null. The object's active
// state and the components' enabled flags are left to the callers.
void FakeUIHost::FindComponents(int node, Object* type, Object* list, Ref<Object>* first) const
{
    if (node < 0)
        return;
    ScriptRuntime::Class* wanted = static_cast<System::Type*>(type)->m_Class;
    // Lists of every component class share one layout.
    auto* results = static_cast<ComponentList*>(list);
    for (const Ref<NuvroEngine::Component>& component : m_Nodes[static_cast<size_t>(node)].components)
    {
        // Destroyed components remain in the node's list with a null m_CachedPtr and must not be
        // handed out.
        if (component.Get() == nullptr || component->m_CachedPtr == nullptr)
            continue;
        ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(component.Get());
        // Accepts the wanted class and the classes derived from it, so a search for Transform also
        // finds a RectTransform.
        if (klass != wanted && !ScriptRuntime::IsSubclassOf(klass, wanted))
            continue;
        if (first != nullptr)
        {
            *first = Ref<Object>(component.Get());
            return;
        }
        results->Add(component);
    }
}
} // namespace NuvroEngine::UI
