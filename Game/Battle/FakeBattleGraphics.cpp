/*
 * Stands in for the engine's graphics, resource and device calls with maps kept in one object, so
 * battle code runs without a renderer. The constructor installs a lambda for each call; what
 * script code writes through them lands in per-object states, which the query methods read back by
 * property name. Both ways share the ids PropertyId hands out. The lambdas hold this object's
 * address and read its members when called, so a changed mapping, layer or screen height takes
 * effect at the next call.
 */
#include "Game/Battle/FakeBattleGraphics.h"

#include <cstring>

#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/LayerMaskCalls.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/ObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/RendererCalls.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"
#include "ScriptApi/Calls/CoreModule/SystemInfoCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace Game::Battle
{
using ScriptRuntime::Object;
using ScriptRuntime::Ref;
using NuvroEngine::Color;
using NuvroEngine::Vector3;

namespace
{
// The engine's colour and vector records have the script types' layouts.
Color ReadColor(const ColorRGBAf* color)
{
    // The bytes are copied because the two types are unrelated to the compiler; this holds only
    // while both keep the same size and field order.
    Color value;
    std::memcpy(&value, color, sizeof(value));
    return value;
}

void WriteColor(ColorRGBAf* color, Color value)
{
    std::memcpy(color, &value, sizeof(value));
}

Vector3 ReadVector(const Vector3f* vector)
{
    Vector3 value;
    std::memcpy(&value, vector, sizeof(value));
    return value;
}

void WriteVector(Vector3f* vector, Vector3 value)
{
    std::memcpy(vector, &value, sizeof(value));
}
} // namespace

FakeBattleGraphics::FakeBattleGraphics() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    using RealDestroy = void(Object*, float);
    // Looked up before the fake goes in under the same name, since a later lookup could find the
    // fake itself and call it without end.
    RealDestroy* realDestroy = ScriptRuntime::FindInternalCall<RealDestroy>(ObjectCalls::Destroy::kScriptName);
    Fake<ObjectCalls::Destroy>([this, realDestroy](Object* object, float delay) {
        // A fake object is recorded and destroyed at once, whatever the delay. Other objects go to
        // the real call with their delay, or are left alone when none is registered.
        if (NuvroEngine::IsFakeEngineObject(object))
        {
            m_Destroyed.push_back(object);
            NuvroEngine::DestroyFakeEngineObject(static_cast<NuvroEngine::Object*>(object));
        }
        else if (realDestroy != nullptr)
            realDestroy(object, delay);
    });

    Fake<ShaderCalls::PropertyToID>([this](Ref<System::String> name) { return PropertyId(System::String::Utf8Of(name)); });
    Fake<MaterialCalls::CreateWithMaterial>([this](Object* self, Object* source) {
        static_cast<NuvroEngine::Object*>(self)->m_CachedPtr = NuvroEngine::FakeNativeObject();
        // Taken by value, so later writes to either material leave the other's colours, floats and
        // textures alone. The shader and texture references are shared, and floatWrites comes
        // along: a source written three times gives a copy that starts at 3.
        MaterialState copy = m_Materials[static_cast<const NuvroEngine::Material*>(source)];
        copy.source = static_cast<const NuvroEngine::Material*>(source);
        m_Materials[static_cast<const NuvroEngine::Material*>(self)] = copy;
        ++m_CopiesMade;
    }).Static();
    Fake<MaterialCalls::get_shader>([this](Object* self) -> Object* { return m_Materials[static_cast<const NuvroEngine::Material*>(self)].shader.Get(); });
    Fake<MaterialCalls::SetColorImpl_Injected>([this](Object* self, int32_t id, const ColorRGBAf* color) {
        m_Materials[static_cast<const NuvroEngine::Material*>(self)].colors[id] = ReadColor(color);
    });
    // A property never set reads as transparent black, and the read adds no entry for it.
    Fake<MaterialCalls::GetColorImpl_Injected>([this](Object* self, int32_t id, ColorRGBAf* color) {
        const MaterialState& state = m_Materials[static_cast<const NuvroEngine::Material*>(self)];
        auto found = state.colors.find(id);
        WriteColor(color, found != state.colors.end() ? found->second : Color{0, 0, 0, 0});
    });
    // Each write counts, even one that repeats the stored value, so floatWrites shows redundant
    // updates too.
    Fake<MaterialCalls::SetFloatImpl>([this](Object* self, int32_t id, float value) {
        MaterialState& state = m_Materials[static_cast<const NuvroEngine::Material*>(self)];
        state.floats[id] = value;
        ++state.floatWrites;
    });
    Fake<MaterialCalls::GetFloatImpl>([this](Object* self, int32_t id) {
        const MaterialState& state = m_Materials[static_cast<const NuvroEngine::Material*>(self)];
        auto found = state.floats.find(id);
        return found != state.floats.end() ? found->second : 0.0f;
    });
    Fake<MaterialCalls::SetTextureImpl>([this](Object* self, int32_t id, Object* texture) {
        m_Materials[static_cast<const NuvroEngine::Material*>(self)].textures[id] = Ref<NuvroEngine::Texture>(static_cast<NuvroEngine::Texture*>(texture));
    });
    Fake<MaterialCalls::GetTextureImpl>([this](Object* self, int32_t id) -> Object* {
        const MaterialState& state = m_Materials[static_cast<const NuvroEngine::Material*>(self)];
        auto found = state.textures.find(id);
        return found != state.textures.end() ? found->second.Get() : nullptr;
    });

    // Shared and own material are one and the same here: neither getter makes a copy or adds to
    // m_CopiesMade, and a tint through either shows in both.
    Fake<RendererCalls::GetSharedMaterial>([this](Object* self) -> Object* { return m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].material.Get(); });
    Fake<RendererCalls::GetMaterial>([this](Object* self) -> Object* { return m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].material.Get(); });
    Fake<RendererCalls::SetMaterial>([this](Object* self, Object* material) {
        m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].material = Ref<NuvroEngine::Material>(static_cast<NuvroEngine::Material*>(material));
    });
    Fake<RendererCalls::get_enabled>([this](Object* self) { return m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].enabled; });
    Fake<RendererCalls::set_enabled>([this](Object* self, bool enabled) { m_Renderers[static_cast<const NuvroEngine::Renderer*>(self)].enabled = enabled; });

    // Scales x and y and then offsets them, while z is only offset: with scale 2 and offset (100,
    // 50, 0), world (10, 20, 5) gives screen (120, 90, 5). The eye argument is ignored.
    Fake<CameraCalls::WorldToScreenPoint_Injected>([this](Object* self, const Vector3f* world, int32_t, Vector3f* screen) {
        const CameraMapping mapping = m_Cameras[static_cast<const NuvroEngine::Camera*>(self)];
        const Vector3 at = ReadVector(world);
        WriteVector(screen, Vector3{at.x * mapping.scale + mapping.offset.x, at.y * mapping.scale + mapping.offset.y, at.z * mapping.scale + mapping.offset.z});
    });
    // Returns the point unchanged and ignores the camera's mapping, so it undoes the call above
    // only at scale 1 with no offset.
    Fake<CameraCalls::ScreenToWorldPoint_Injected>([](Object*, const Vector3f* screen, int32_t, Vector3f* world) { WriteVector(world, ReadVector(screen)); });

    Fake<LayerMaskCalls::NameToLayer>([this](Object* name) {
        auto found = m_Layers.find(static_cast<System::String*>(name)->ToUtf8());
        // An unknown layer name gives -1, so callers that shift by the result need the layer set
        // up first.
        return found != m_Layers.end() ? found->second : -1;
    }).Static();
    Fake<ResourcesCalls::Load>([this](Object* path, Object*) -> Object* {
        const std::string text = static_cast<System::String*>(path)->ToUtf8();
        // Recorded before the lookup, so failed loads are listed too. The requested type is
        // ignored; the path alone decides.
        m_ResourceLoads.push_back(text);
        auto found = m_Resources.find(text);
        return found != m_Resources.end() ? found->second.Get() : nullptr;
    }).Static();
    // Only notes the request: the asset stays alive, and a later load of its path still finds it.
    Fake<ResourcesCalls::UnloadAsset>([this](Object* asset) { m_Unloaded.push_back(asset); });
    Fake<ScreenCalls::get_height>([this] { return m_ScreenHeight; });
    Fake<SystemInfoCalls::GetDeviceModel>([this] { return System::String::New(m_DeviceModel); });
}

FakeBattleGraphics::~FakeBattleGraphics()
{
    // Destroys the objects directly rather than through the faked Destroy, so m_Destroyed gains
    // nothing here. The references are dropped only after the loop.
    for (const Ref<NuvroEngine::Object>& made : m_Made)
        NuvroEngine::DestroyFakeEngineObject(made.Get());
    m_Made.clear();
    m_Materials.clear();
    m_Renderers.clear();
    m_Resources.clear();
}

int32_t FakeBattleGraphics::PropertyId(const std::string& name)
{
    auto found = m_PropertyIds.find(name);
    if (found != m_PropertyIds.end())
        return found->second;
    // Ids count up from 1 in order of first use: with two names known, a third gets 3. The id is
    // taken before the insertion changes the size.
    const int32_t id = static_cast<int32_t>(m_PropertyIds.size()) + 1;
    m_PropertyIds[name] = id;
    return id;
}

Ref<NuvroEngine::Texture> FakeBattleGraphics::NewTexture()
{
    Ref<NuvroEngine::Texture> texture = NuvroEngine::NewFakeEngineObject<NuvroEngine::Texture>();
    // The reference kept here lets the destructor destroy the object even after the test has
    // dropped its own.
    m_Made.push_back(texture);
    return texture;
}

Ref<NuvroEngine::Shader> FakeBattleGraphics::NewShader()
{
    Ref<NuvroEngine::Shader> shader = NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>();
    m_Made.push_back(shader);
    return shader;
}

Ref<NuvroEngine::Material> FakeBattleGraphics::NewMaterial(Ref<NuvroEngine::Texture> mainTexture, Ref<NuvroEngine::Shader> shader)
{
    Ref<NuvroEngine::Material> material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    m_Made.push_back(material);
    // This reference stays good through the PropertyId call below, which touches only the id map.
    // A null shader or texture is accepted and reads back as null.
    MaterialState& state = m_Materials[material.Get()];
    state.shader = std::move(shader);
    state.textures[PropertyId("_MainTex")] = std::move(mainTexture);
    return material;
}

// Gives the same fallback as the material's own getter, so an unset colour can't be told from one
// set to transparent black. Asking about a name not seen before assigns it an id.
Color FakeBattleGraphics::ColorOf(const NuvroEngine::Material* material, const std::string& property)
{
    const MaterialState& state = m_Materials[material];
    auto found = state.colors.find(PropertyId(property));
    return found != state.colors.end() ? found->second : Color{0, 0, 0, 0};
}

float FakeBattleGraphics::FloatOf(const NuvroEngine::Material* material, const std::string& property)
{
    const MaterialState& state = m_Materials[material];
    auto found = state.floats.find(PropertyId(property));
    return found != state.floats.end() ? found->second : 0.0f;
}

Ref<NuvroEngine::Texture> FakeBattleGraphics::TextureOf(const NuvroEngine::Material* material, const std::string& property)
{
    // Indexing adds an empty state for a material not seen before, so asking about one gives null
    // instead of failing.
    const MaterialState& state = m_Materials[material];
    auto found = state.textures.find(PropertyId(property));
    return found != state.textures.end() ? found->second : nullptr;
}
} // namespace Game::Battle
