/*
 * Answers the camera, renderer, material, shader, resource, layer, input, raycast and screen calls
 * of the engine from tables in memory. The constructor registers the handlers; the Add and New
 * methods make fake engine objects and their entries, and the handlers find an entry by the
 * object's address or by a name or path. Calls that real objects also make, such as Destroy,
 * GetName, ToString and get_transform, go on to the implementation found before the fake was
 * registered. Several handlers also log or count what they were asked, for the test to check
 * afterwards. The destructor destroys the fake objects first and then drops the references to
 * them.
 */
#include "Game/Core/Helpers/FakeRenderingCalls.h"

#include <cstring>

#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/ComponentCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/Calls/CoreModule/LayerMaskCalls.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/ObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/RendererCalls.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::Color;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

namespace
{
// The engine's records have the script value types' layouts.
template<typename To, typename From>
To Read(const From* record)
{
    // The size comes from the script type, so the engine record has to be at least that large and
    // To has to be a type that can be copied as bytes.
    To value;
    std::memcpy(&value, record, sizeof(value));
    return value;
}

// The number of bytes is that of the value, not of the record, so the value passed has to be the
// script type that matches the record.
template<typename To, typename From>
void Write(To* record, const From& value)
{
    std::memcpy(record, &value, sizeof(value));
}

// PropertyToID hands out these two numbers, and the texture handlers compare against the first, so
// the same constants have to serve both sides.
constexpr int32_t kMainTextureId = 1;
constexpr int32_t kColorId = 2;

// The orthographic projection that maps the box onto the cube from -1 to 1.
NuvroEngine::Matrix4x4 BoxProjection(Vector3 low, Vector3 high)
{
    NuvroEngine::Matrix4x4 matrix = NuvroEngine::Matrix4x4::identity();
    const float lows[3] = {low.x, low.y, low.z};
    const float highs[3] = {high.x, high.y, high.z};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // Each axis of the box needs an extent other than zero, as both terms divide by it. For a
        // box from -1 to 3 the span is 4, the scale 0.5 and the shift -0.5, so 3 maps to 1 and -1
        // maps to -1.
        const float span = highs[axis] - lows[axis];
        matrix.set_Item(axis, axis, 2.0f / span);
        matrix.set_Item(axis, 3, -(highs[axis] + lows[axis]) / span);
    }
    return matrix;
}
} // namespace

// The handlers capture this, so the object has to stay at its address while they are registered.
// States are looked up with operator[], so a camera, renderer or material that was not made here
// answers with the defaults of its state.
FakeRenderingCalls::FakeRenderingCalls() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    using RealDestroy = void(Object*, float);
    // This and the other real calls below are looked up before their fakes take over the script
    // name, so that each handler can still reach the earlier implementation.
    RealDestroy* realDestroy = ScriptRuntime::FindInternalCall<RealDestroy>(ObjectCalls::Destroy::kScriptName);
    Fake<ObjectCalls::Destroy>([this, realDestroy](Object* object, float delay) {
        if (NuvroEngine::IsFakeEngineObject(object))
        {
            // Recorded before the object is destroyed, as a bare address that serves for
            // comparison only. The delay is not kept for fake objects: they are destroyed at once.
            m_Destroyed.push_back(object);
            NuvroEngine::DestroyFakeEngineObject(static_cast<NuvroEngine::Object*>(object));
        }
        else if (realDestroy != nullptr)
            realDestroy(object, delay);
    }).Static();
    using RealGetName = Ref<Object>(Object*);
    RealGetName* realGetName = ScriptRuntime::FindInternalCall<RealGetName>(ObjectCalls::GetName::kScriptName);
    Fake<ObjectCalls::GetName>([this, realGetName](Object* object) -> Ref<Object> {
        // The table of names comes first, then the empty name for a fake object without an entry,
        // such as a renderer or a material, and last the real call for everything else.
        auto found = m_Names.find(object);
        if (found != m_Names.end())
            return System::String::New(found->second);
        if (NuvroEngine::IsFakeEngineObject(object))
            return System::String::New("");
        return realGetName != nullptr ? realGetName(object) : nullptr;
    });
    // Fake objects print as "name (class)", as the engine prints its objects.
    using RealToString = Ref<Object>(Object*);
    RealToString* realToString = ScriptRuntime::FindInternalCall<RealToString>(ObjectCalls::ToString::kScriptName);
    Fake<ObjectCalls::ToString>([this, realToString](Object* object) -> Ref<Object> {
        // A fake object without a name gets an empty entry here and prints as a space and its
        // class in brackets. Its name still reads as empty afterwards.
        if (NuvroEngine::IsFakeEngineObject(object))
            return System::String::New(m_Names[object] + " (" + ScriptRuntime::GetObjectClass(object)->FullName() + ")");
        return realToString != nullptr ? realToString(object) : nullptr;
    });
    using RealGetTransform = Ref<Object>(Object*);
    RealGetTransform* realGetTransform = ScriptRuntime::FindInternalCall<RealGetTransform>(ComponentCalls::get_transform::kScriptName);
    Fake<ComponentCalls::get_transform>([this, realGetTransform](Object* component) -> Ref<Object> {
        // Any component asks for its transform here, so the faked cameras are compared as
        // plain objects: casting the component to a camera first would be undefined for
        // every other kind.
        for (const auto& [camera, state] : m_Cameras)
            if (static_cast<const Object*>(camera) == component)
                return state.transform;
        return realGetTransform != nullptr ? realGetTransform(component) : nullptr;
    });

    // The main camera follows the order list, so ClearCameras takes it away too, while the states
    // of the cameras stay in m_Cameras.
    Fake<CameraCalls::get_main>([this]() -> Object* { return m_CameraOrder.empty() ? nullptr : m_CameraOrder.front().Get(); });
    Fake<InputCalls::get_mousePosition_Injected>([this](Vector3f* position) { Write(position, m_Pointer); });
    Fake<CameraCalls::GetAllCamerasCount>([this] { return static_cast<int32_t>(m_CameraOrder.size()); });
    // Returns the number of cameras written, not the number there are: with 3 cameras and an array
    // of 2 it writes the first 2 and returns 2. A caller that wants all of them sizes its array by
    // GetAllCamerasCount.
    Fake<CameraCalls::GetAllCamerasImpl>([this](Object* array) {
        auto& cameras = *static_cast<ScriptRuntime::Array<Ref<NuvroEngine::Camera>>*>(array);
        int32_t count = 0;
        for (const Ref<NuvroEngine::Camera>& camera : m_CameraOrder)
            if (count < cameras.Length())
                cameras[count++] = camera;
        return count;
    }).Static();
    Fake<CameraCalls::get_cullingMask>([this](Object* self) { return m_Cameras[static_cast<const NuvroEngine::Camera*>(self)].cullingMask; });
    Fake<CameraCalls::get_fieldOfView>([this](Object* self) { return m_Cameras[static_cast<const NuvroEngine::Camera*>(self)].fieldOfView; });
    Fake<CameraCalls::get_aspect>([this](Object* self) { return m_Cameras[static_cast<const NuvroEngine::Camera*>(self)].aspect; });
    Fake<CameraCalls::get_pixelWidth>([this](Object* self) { return m_Cameras[static_cast<const NuvroEngine::Camera*>(self)].pixelWidth; });
    Fake<CameraCalls::get_pixelHeight>([this](Object* self) { return m_Cameras[static_cast<const NuvroEngine::Camera*>(self)].pixelHeight; });
    Fake<CameraCalls::get_pixelRect_Injected>([this](Object* self, RectT<float>* rect) {
        const CameraState& state = m_Cameras[static_cast<const NuvroEngine::Camera*>(self)];
        Write(rect, NuvroEngine::Rect{0, 0, static_cast<float>(state.pixelWidth), static_cast<float>(state.pixelHeight)});
    });
    // The view matrix is the identity whatever the position given to AddCamera, so viewMin and
    // viewMax are effectively in world coordinates and only the projection differs between
    // cameras.
    Fake<CameraCalls::get_worldToCameraMatrix_Injected>([](Object*, Matrix4x4f* matrix) { Write(matrix, NuvroEngine::Matrix4x4::identity()); });
    Fake<CameraCalls::get_projectionMatrix_Injected>([this](Object* self, Matrix4x4f* matrix) {
        const CameraState& state = m_Cameras[static_cast<const NuvroEngine::Camera*>(self)];
        Write(matrix, BoxProjection(state.viewMin, state.viewMax));
    });
    // The integer argument is ignored, and z is mapped like the other axes rather than as a
    // distance from the camera. With a scale of 100 and an offset of 500, a world x of 2 lands on
    // screen x 700.
    Fake<CameraCalls::WorldToScreenPoint_Injected>([this](Object* self, const Vector3f* world, int32_t, Vector3f* screen) {
        const CameraState& state = m_Cameras[static_cast<const NuvroEngine::Camera*>(self)];
        const Vector3 at = Read<Vector3>(world);
        Write(screen, Vector3{at.x * state.screenScale.x + state.screenOffset.x, at.y * state.screenScale.y + state.screenOffset.y,
                              at.z * state.screenScale.z + state.screenOffset.z});
    });
    // The steps of WorldToScreenPoint in reverse, so 700 with a scale of 100 and an offset of 500
    // gives 2 again. No axis of screenScale may be zero.
    Fake<CameraCalls::ScreenToWorldPoint_Injected>([this](Object* self, const Vector3f* screen, int32_t, Vector3f* world) {
        const CameraState& state = m_Cameras[static_cast<const NuvroEngine::Camera*>(self)];
        const Vector3 at = Read<Vector3>(screen);
        Write(world, Vector3{(at.x - state.screenOffset.x) / state.screenScale.x, (at.y - state.screenOffset.y) / state.screenScale.y,
                             (at.z - state.screenOffset.z) / state.screenScale.z});
    });
    // The ray runs along +z from the world point under the screen point.
    Fake<CameraCalls::ScreenPointToRay_Injected>([this](Object* self, const Vector2f* screen, int32_t, Ray* ray) {
        const CameraState& state = m_Cameras[static_cast<const NuvroEngine::Camera*>(self)];
        const NuvroEngine::Vector2 at = Read<NuvroEngine::Vector2>(screen);
        // Only x and y come from the screen point. The ray starts on the near face of the box at
        // viewMin.z, so with the default box it starts at z -1.
        const NuvroEngine::Ray result{{(at.x - state.screenOffset.x) / state.screenScale.x, (at.y - state.screenOffset.y) / state.screenScale.y, state.viewMin.z},
                                      {0, 0, 1}};
        Write(ray, result);
    });

    Fake<RendererCalls::get_bounds_Injected>([this](Object* self, AABB* bounds) { Write(bounds, m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].bounds); });
    // The shared material and the material below are the same object: no copy is made per
    // renderer, so a change made through one renderer shows on every other renderer that holds the
    // same material.
    Fake<RendererCalls::GetSharedMaterial>([this](Object* self) -> Object* { return m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].material.Get(); });
    Fake<RendererCalls::GetMaterial>([this](Object* self) -> Object* { return m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].material.Get(); });
    Fake<RendererCalls::SetMaterial>([this](Object* self, Object* material) {
        RendererState& state = m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)];
        state.material = Ref<NuvroEngine::Material>(static_cast<NuvroEngine::Material*>(material));
        // Counts every write, also one that sets the material already there or null.
        ++state.materialWrites;
    });
    Fake<RendererCalls::set_sortingLayerName>([this](Object* self, Object* name) {
        m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].sortingLayerName = System::String::Utf8Of(Ref<System::String>(static_cast<System::String*>(name)));
    });
    Fake<RendererCalls::set_sortingOrder>([this](Object* self, int32_t order) { m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].sortingOrder = order; });
    Fake<PhysicsCalls::get_defaultPhysicsScene_Injected>([](int32_t* scene) { *scene = 1; }).Static();
    Fake<PhysicsCalls::Internal_RaycastAll_Injected>([this](const int32_t*, const Ray* ray, float, int32_t, int32_t) -> Object* {
        // The ray is only recorded. The scene, distance, layer mask and trigger arguments are
        // ignored, so the listed hits come back in full for any ray.
        m_Rays.push_back(Read<NuvroEngine::Ray>(ray));
        // A new array for each call, so a caller that sorts or changes its hits does not disturb
        // the list the test set. Without hits the array is empty, not null.
        Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> hits = ScriptRuntime::NewArray<NuvroEngine::RaycastHit>(static_cast<int32_t>(m_RayHits.size()));
        for (size_t i = 0; i < m_RayHits.size(); ++i)
            (*hits)[static_cast<int32_t>(i)] = m_RayHits[i];
        return hits.DetachFloating();
    }).Static();

    Fake<ShaderCalls::PropertyToID>([](Ref<System::String> name) {
        const std::string text = System::String::Utf8Of(name);
        // Every other name shares the number 99, so properties apart from these two cannot be told
        // from one another by their ID.
        return text == "_MainTex" ? kMainTextureId : (text == "_Color" ? kColorId : 99);
    }).Static();
    Fake<ShaderCalls::Find>([this](Ref<System::String> name) -> Object* {
        const std::string text = System::String::Utf8Of(name);
        // Logged before the lookup, so a search for an unknown shader, which returns null, is in
        // the list as well.
        m_ShaderSearches.push_back(text);
        auto found = m_Shaders.find(text);
        return found != m_Shaders.end() ? found->second.Get() : nullptr;
    }).Static();
    Fake<MaterialCalls::get_shader>([this](Object* self) -> Object* { return m_Materials[static_cast<const NuvroEngine::Material*>(self)].shader.Get(); });
    Fake<MaterialCalls::GetShaderKeywords>([this](Object* self) {
        // The keywords are copied into a new script array, so changes to that array do not reach
        // the state.
        const std::vector<std::string>& keywords = m_Materials[static_cast<const NuvroEngine::Material*>(self)].keywords;
        Ref<ScriptRuntime::Array<Ref<System::String>>> array = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(keywords.size()));
        for (size_t i = 0; i < keywords.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = System::String::New(keywords[i]);
        return array;
    });
    // The property ID is ignored here and in the setter: a material has a single colour, whichever
    // property is asked for.
    Fake<MaterialCalls::GetColorImpl_Injected>([this](Object* self, int32_t, ColorRGBAf* color) { Write(color, m_Materials[static_cast<const NuvroEngine::Material*>(self)].color); });
    Fake<MaterialCalls::SetColorImpl_Injected>([this](Object* self, int32_t, const ColorRGBAf* color) {
        m_Materials[static_cast<const NuvroEngine::Material*>(self)].color = Read<Color>(color);
    });
    Fake<MaterialCalls::GetTextureImpl>([this](Object* self, int32_t id) -> Object* {
        return id == kMainTextureId ? m_Materials[static_cast<const NuvroEngine::Material*>(self)].mainTexture.Get() : nullptr;
    });
    Fake<MaterialCalls::SetTextureImpl>([this](Object* self, int32_t id, Object* texture) {
        // Counts writes to any property, although only the main texture is stored. A texture set
        // under another ID raises the count and then reads back as null.
        ++m_TextureWrites;
        if (id == kMainTextureId)
            m_Materials[static_cast<const NuvroEngine::Material*>(self)].mainTexture = Ref<NuvroEngine::Texture>(static_cast<NuvroEngine::Texture*>(texture));
    });

    Fake<MaterialCalls::SetTextureOffsetImpl_Injected>([this](Object* self, int32_t id, const Vector2f* offset) {
        ++m_OffsetWrites;
        // Offsets are kept for each ID, unlike textures, but all names that map to 99 share one
        // entry, where the last write wins.
        m_Materials[static_cast<const NuvroEngine::Material*>(self)].textureOffsets[id] = Read<NuvroEngine::Vector2>(offset);
    });
    Fake<LayerMaskCalls::NameToLayer>([this](Object* name) {
        auto found = m_Layers.find(static_cast<System::String*>(name)->ToUtf8());
        // An unknown name gives -1 and does not add a layer, which is why the lookup uses find
        // rather than operator[].
        return found != m_Layers.end() ? found->second : -1;
    }).Static();
    Fake<LayerMaskCalls::LayerToName>([this](int32_t layer) {
        // The map is ordered by name, so if two names have the same number the alphabetically
        // first one is returned: with "Figures" and "Walls" both on 9, layer 9 is "Figures".
        for (const auto& [name, number] : m_Layers)
            if (number == layer)
                return System::String::New(name);
        return System::String::New("");
    }).Static();
    Fake<ResourcesCalls::Load>([this](Object* path, Object*) -> Object* {
        const std::string text = static_cast<System::String*>(path)->ToUtf8();
        // Logged before the lookup, so paths that find nothing are listed too, and repeated loads
        // of one path appear once for each call. The requested type is ignored, so the asset comes
        // back as it was added.
        m_ResourceLoads.push_back(text);
        auto found = m_Resources.find(text);
        return found != m_Resources.end() ? found->second.Get() : nullptr;
    }).Static();
    // Only recorded: the asset is not destroyed, and a later Load of its path still finds it.
    Fake<ResourcesCalls::UnloadAsset>([this](Object* asset) { m_Unloaded.push_back(asset); }).Static();
    Fake<ScreenCalls::get_width>([this] { return m_ScreenWidth; });
    Fake<ScreenCalls::get_height>([this] { return m_ScreenHeight; });
}

FakeRenderingCalls::~FakeRenderingCalls()
{
    // The fake objects are destroyed while m_Made still holds references to them. The tables go
    // afterwards, as they hold references to the same objects, to transforms and to the assets the
    // test added.
    for (const Ref<NuvroEngine::Object>& made : m_Made)
        NuvroEngine::DestroyFakeEngineObject(made.Get());
    m_Made.clear();
    m_CameraOrder.clear();
    m_Cameras.clear();
    m_Renderers.clear();
    m_Materials.clear();
    m_Resources.clear();
    m_Shaders.clear();
}

Ref<NuvroEngine::Camera> FakeRenderingCalls::AddCamera(const CameraState& state, Vector3 position)
{
    Ref<NuvroEngine::Camera> camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    m_Made.push_back(camera);
    m_CameraOrder.push_back(camera);
    // The number is taken after the camera joined the list, so the first is "Camera 1". It follows
    // the current length, so the numbering starts again at 1 after ClearCameras.
    m_Names[camera.Get()] = "Camera " + std::to_string(m_CameraOrder.size());
    CameraState& kept = m_Cameras[camera.Get()];
    // Copies the whole state, including its transform, so the new transform has to be set after
    // this line or it would be overwritten.
    kept = state;
    Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Fake camera"));
    kept.transform = holder->transform();
    kept.transform->set_position(position);
    return camera;
}

Ref<NuvroEngine::Renderer> FakeRenderingCalls::NewRenderer(NuvroEngine::Bounds bounds)
{
    Ref<NuvroEngine::Renderer> renderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
    m_Made.push_back(renderer);
    // Only the bounds are set: the renderer has no material until the script sets one or the test
    // fills it in through Renderer(), and only the former counts as a write.
    m_Renderers[renderer.Get()].bounds = bounds;
    return renderer;
}

Ref<NuvroEngine::Material> FakeRenderingCalls::NewMaterial(Ref<NuvroEngine::Texture> mainTexture)
{
    Ref<NuvroEngine::Material> material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    m_Made.push_back(material);
    // The texture may be null. It is put straight into the state, so it does not count as a
    // texture write. The shader stays null until the test sets it through Material().
    m_Materials[material.Get()].mainTexture = std::move(mainTexture);
    return material;
}

Ref<NuvroEngine::Texture> FakeRenderingCalls::NewTexture(const std::string& name)
{
    Ref<NuvroEngine::Texture> texture = NuvroEngine::NewFakeEngineObject<NuvroEngine::Texture>();
    m_Made.push_back(texture);
    m_Names[texture.Get()] = name;
    return texture;
}

Ref<NuvroEngine::Shader> FakeRenderingCalls::NewShader(const std::string& name)
{
    Ref<NuvroEngine::Shader> shader = NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>();
    m_Made.push_back(shader);
    m_Names[shader.Get()] = name;
    // A second shader of the same name replaces the first for Shader.Find, while the earlier
    // object lives on in m_Made until the destructor.
    m_Shaders[name] = shader;
    return shader;
}
} // namespace Game::Core
