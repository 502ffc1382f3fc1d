/*
 * Registers lambdas for the engine's internal calls that read and write the maps and lists of this
 * object, so a test prepares its state through the helpers or by filling the maps itself, runs the
 * code, and then checks what was recorded. The maps are keyed by raw object address, so kept holds
 * a reference to every object made here, which stops an address from being reused for another
 * object during the test. Material calls ignore the property id, so a material has one texture
 * slot whatever name is asked for.
 */
#pragma once
// Test support: the engine calls behind materials, textures and resources on fake engine
// objects. Materials keep their main texture and main colour in tables, objects are named
// through a table, resource loads are answered from a table of textures by path, and
// every load, released asset and unused-asset sweep is recorded in order. A renderer's own
// material is the one the test gives it.

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Math/Color.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game::Map
{
class TestTextureWorld
{
public:
    using Object = ScriptRuntime::Object;
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

    // The registered lambdas capture this, so the object must stay at its address for as long as
    // the fakes can be called.
    explicit TestTextureWorld(ScriptRuntime::FakeInternalCalls& fakes)
    {
        fakes.Add<int32_t(ScriptRuntime::Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [this](ScriptRuntime::Ref<System::String> name) {
                 // The size is read before the insert and emplace leaves an existing entry alone:
                 // the first name gets 1, the second 2, and asking for the first again gives 1.
                 auto [at, added] = propertyIds.emplace(name->ToUtf8(), static_cast<int32_t>(propertyIds.size()) + 1);
                 return at->second;
             })
            .Static();
        fakes.Add<Object*(Object*, int32_t)>("NuvroEngine.Material::GetTextureImpl(System.Int32)", [this](Object* material, int32_t) -> Object* {
            auto found = textureOf.find(material);
            return found != textureOf.end() ? found->second.Get() : nullptr;
        });
        // Setting null leaves an entry with an empty reference, which reads back as null just like
        // a missing entry.
        fakes.Add<void(Object*, int32_t, Object*)>("NuvroEngine.Material::SetTextureImpl(System.Int32,NuvroEngine.Texture)",
                                                  [this](Object* material, int32_t, Object* texture) { textureOf[material] = ObjectRef(texture); });
        fakes.Add<void(Object*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                            [this](Object* material, int32_t, const ColorRGBAf* color) {
                                                                // Colours are appended, not overwritten, so a test
                                                                // can check each step of a fade; the last one is the
                                                                // current colour.
                                                                colorsOf[material].push_back(NuvroEngine::Color{color->r, color->g, color->b, color->a});
                                                            });
        fakes.Add<Object*(Object*)>("NuvroEngine.Renderer::GetMaterial()", [this](Object* renderer) -> Object* {
            auto found = ownMaterialOf.find(renderer);
            return found != ownMaterialOf.end() ? found->second.Get() : nullptr;
        });
        // An object without a name answers with an empty string, not null.
        fakes.Add<ObjectRef(Object*)>("NuvroEngine.Object::GetName(NuvroEngine.Object)", [this](Object* object) {
            auto found = names.find(object);
            return ObjectRef(System::String::New(found != names.end() ? found->second : std::string()).Get());
        });
        fakes.Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [this](Object* path, Object*) -> Object* {
                 // Recorded before the lookup, so a load that finds nothing is listed too.
                 loads.push_back(static_cast<System::String*>(path)->ToUtf8());
                 auto found = resources.find(loads.back());
                 return found != resources.end() ? found->second.Get() : nullptr;
             })
            .Static();
        fakes.Add<void(Object*)>("NuvroEngine.Resources::UnloadAsset", [this](Object* asset) { unloaded.push_back(asset); }).Static();
        // Gives no operation object back, so a caller has nothing to wait on; only the count shows
        // the sweep.
        fakes.Add<Object*()>("NuvroEngine.Resources::UnloadUnusedAssets", [this]() -> Object* {
                 ++sweeps;
                 return nullptr;
             })
            .Static();
    }

    ScriptRuntime::Ref<NuvroEngine::Texture> MakeTexture(const std::string& name)
    {
        ScriptRuntime::Ref<NuvroEngine::Texture> texture = NuvroEngine::NewFakeEngineObject<NuvroEngine::Texture2D>();
        names[texture.Get()] = name;
        kept.push_back(texture);
        return texture;
    }
    // A material showing the texture (none for a material without a main texture).
    ScriptRuntime::Ref<NuvroEngine::Material> MakeMaterial(ScriptRuntime::Ref<NuvroEngine::Texture> texture)
    {
        ScriptRuntime::Ref<NuvroEngine::Material> material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        if (texture != nullptr)
            textureOf[material.Get()] = texture;
        kept.push_back(material);
        return material;
    }
    // A texture loadable at the path, named by the path's last part.
    ScriptRuntime::Ref<NuvroEngine::Texture> AddResource(const std::string& path)
    {
        // "Maps/Day/Sky" gives "Sky". Without a slash rfind returns npos, and npos + 1 wraps to 0,
        // so the whole path becomes the name.
        ScriptRuntime::Ref<NuvroEngine::Texture> texture = MakeTexture(path.substr(path.rfind('/') + 1));
        resources[path] = texture;
        return texture;
    }
    // Empty for a material with no entry or a null texture. Looking up a texture that has no name
    // adds an empty one to names.
    std::string TextureNameOf(const ScriptRuntime::Ref<NuvroEngine::Material>& material)
    {
        auto found = textureOf.find(material.Get());
        return found != textureOf.end() && found->second != nullptr ? names[found->second.Get()] : std::string();
    }

    std::map<std::string, int32_t> propertyIds;
    std::map<const Object*, ObjectRef> textureOf;
    std::map<const Object*, std::vector<NuvroEngine::Color>> colorsOf;
    // No helper fills this; the test sets the entry before the renderer is asked for its material.
    std::map<const Object*, ObjectRef> ownMaterialOf;
    std::map<const Object*, std::string> names;
    std::map<std::string, ObjectRef> resources;
    std::vector<std::string> loads;
    // Addresses for comparison only; being listed here does not keep an asset alive.
    std::vector<const Object*> unloaded;
    int sweeps = 0;
    std::vector<ObjectRef> kept;
};
} // namespace Game::Map
