/*
 * The constructor registers a lambda for each engine call under its signature string, and these
 * lambdas read and write the tables declared at the end of the class. Code under test changes the
 * tables through the calls, while a test reaches them directly, so either side sees what the other
 * did. Most state is keyed by object address, which is why Forget runs whenever the helpers here
 * make an object. The lambdas hold the world's own address, so the world has to stay in place for
 * as long as they can be called.
 */
#pragma once
// Test support: the engine behind the rich-text package's assets, on fake engine objects:
// the log, scriptable objects made from a type, interned shader property names, shaders
// found by name, materials with float properties, textures and keywords (a float the
// material lacks reads 0 and logs as the engine does), textures with a size and
// a readable flag, instance ids, object names, immediate destruction, resources by
// path and text assets. Tests read and change the tables. The font engine is the
// scripted one of the text core, installed while the world lives.

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/TextCoreModule/FakeFontEngineCalls.h"

// Used only through a pointer, in the signature of the colour getter, so a declaration is enough.
struct ColorRGBAf;

namespace RichText
{
// The tables keyed by object hold bare addresses and keep nothing alive; only the shaders and
// resources tables own references. A test has to hold on to its materials and textures itself.
class FakeRichAssetWorld
{
public:
    using Object = ScriptRuntime::Object;
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

    // The defaults also answer for a texture the world was never told about: looking it up adds an
    // entry that is 0 by 0 and readable.
    struct TextureState
    {
        int32_t width = 0;
        int32_t height = 0;
        bool readable = true;
        int32_t applies = 0;
    };

    FakeRichAssetWorld()
    {
        NuvroEngine::AddFakeLogCall(fakes, &log);
        NuvroEngine::AddFakeScriptableObjectCalls(fakes);
        fakes.Add<int32_t(ScriptRuntime::Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [this](ScriptRuntime::Ref<System::String> name) {
                 // The size is taken before the insertion, so ids count up from 1 in the order of
                 // first use, and a known name keeps its id. In a new world "_A" gets 1, "_B" gets
                 // 2, and "_A" asked again is still 1.
                 auto inserted = propertyIds.emplace(name->ToUtf8(), int32_t(propertyIds.size()) + 1);
                 return inserted.first->second;
             })
            .Static();
        fakes.Add<Object*(ScriptRuntime::Ref<System::String>)>("NuvroEngine.Shader::Find(System.String)", [this](ScriptRuntime::Ref<System::String> name) -> Object* {
                 auto found = shaders.find(name->ToUtf8());
                 if (found != shaders.end())
                     return found->second.Get();
                 // An unknown name makes a shader and keeps it, so a later search finds the same
                 // one, and the table's reference keeps it alive behind the bare pointer returned.
                 // For a search that fails, a test stores a null reference under the name first.
                 ObjectRef shader(NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>().Get());
                 shaders[name->ToUtf8()] = shader;
                 return shader.Get();
             })
            .Static();
        fakes.Add<void(Object*, Object*)>("NuvroEngine.Material::CreateWithShader(NuvroEngine.Material,NuvroEngine.Shader)", [this](Object* material, Object* shader) {
                 static_cast<NuvroEngine::Object*>(material)->m_CachedPtr = NuvroEngine::FakeNativeObject();
                 // Has to come before the shader is stored, since it erases the shader entry of
                 // this address too.
                 Forget(material);
                 shaderOf[material] = shader;
             })
            .Static();
        fakes.Add<void(Object*, Object*)>("NuvroEngine.Material::CreateWithMaterial(NuvroEngine.Material,NuvroEngine.Material)", [this](Object* material, Object* source) {
                 static_cast<NuvroEngine::Object*>(material)->m_CachedPtr = NuvroEngine::FakeNativeObject();
                 Forget(material);
                 // Counts materials made from another material; copying properties between
                 // existing ones does not raise it.
                 ++materialCopies;
                 shaderOf[material] = shaderOf[source];
                 keywords[material] = keywords[source];
                 // Walks a copy of the table, so that the entries inserted for the new material
                 // are not visited in the same loop. Colours, name and hide flags are not carried
                 // over.
                 for (const auto& [key, value] : std::map<std::pair<const Object*, int32_t>, float>(floats))
                     if (key.first == source)
                         floats[{material, key.second}] = value;
                 for (const auto& [key, value] : std::map<std::pair<const Object*, int32_t>, const Object*>(textures))
                     if (key.first == source)
                         textures[{material, key.second}] = value;
             })
            .Static();
        fakes.Add<void(Object*, ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>>)>(
            "NuvroEngine.Material::SetShaderKeywords(System.String[])", [this](Object* material, ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> names) {
                std::vector<std::string>& list = keywords[material];
                // The new list replaces the old one, so a null or empty array clears the keywords.
                // Order and duplicates are kept as given.
                list.clear();
                for (int32_t i = 0; names.Get() != nullptr && i < names->Length(); ++i)
                    list.push_back((*names)[i]->ToUtf8());
            });
        // Merges into the target: with floats 1 = 2 and 2 = 5 there and only 1 = 3 in the source,
        // the target ends with 1 = 3 and 2 = 5. The target's shader and keywords stay as they
        // were.
        fakes.Add<void(Object*, Object*)>("NuvroEngine.Material::CopyPropertiesFromMaterial(NuvroEngine.Material)", [this](Object* material, Object* source) {
            for (const auto& [key, value] : std::map<std::pair<const Object*, int32_t>, float>(floats))
                if (key.first == source)
                    floats[{material, key.second}] = value;
            for (const auto& [key, value] : std::map<std::pair<const Object*, int32_t>, const Object*>(textures))
                if (key.first == source)
                    textures[{material, key.second}] = value;
        });
        fakes.Add<void(Object*, int32_t, ColorRGBAf*)>("NuvroEngine.Material::GetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                  [this](Object* material, int32_t id, ColorRGBAf* engineColor) {
                                                      // The engine's colour is four floats in the order of the script colour.
                                                      float* out = reinterpret_cast<float*>(engineColor);
                                                      // No call registered here stores a colour, so a test
                                                      // puts it into the table itself. A colour not put
                                                      // there reads as a default Color.
                                                      const NuvroEngine::Color color = colors[{material, id}];
                                                      out[0] = color.r;
                                                      out[1] = color.g;
                                                      out[2] = color.b;
                                                      out[3] = color.a;
                                                  });
        fakes.Add<Object*(Object*, int32_t)>("NuvroEngine.Material::GetTextureImpl(System.Int32)", [this](Object* material, int32_t id) -> Object* {
            auto found = textures.find({material, id});
            return found != textures.end() ? const_cast<Object*>(found->second) : nullptr;
        });
        // Only floats and textures count, not colours. A texture property set to null still has
        // its entry and so is reported as present.
        fakes.Add<bool(Object*, int32_t)>("NuvroEngine.Material::HasProperty(System.Int32)",
                                          [this](Object* material, int32_t id) { return floats.count({material, id}) != 0 || textures.count({material, id}) != 0; });
        fakes.Add<void(Object*, int32_t, float)>("NuvroEngine.Material::SetFloatImpl(System.Int32,System.Single)",
                                                 [this](Object* material, int32_t id, float value) { floats[{material, id}] = value; });
        fakes.Add<float(Object*, int32_t)>("NuvroEngine.Material::GetFloatImpl(System.Int32)", [this](Object* material, int32_t id) {
            // Looked up without inserting, so that asking for a missing float does not make
            // HasProperty true from then on.
            auto found = floats.find({material, id});
            if (found != floats.end())
                return found->second;
            // The engine's answer for a property the material lacks.
            log.push_back("Material doesn't have a float or range property '" + PropertyName(id) + "'");
            return 0.0f;
        });
        fakes.Add<ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>>(Object*)>(
            "NuvroEngine.Material::GetShaderKeywords()", [this](Object* material) {
                const std::vector<std::string>& names = keywords[material];
                // Each call builds a new array, so a caller that changes it leaves the material's
                // keywords alone.
                auto array = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::String>>(int32_t(names.size()));
                for (size_t i = 0; i < names.size(); ++i)
                    (*array)[int32_t(i)] = System::String::New(names[i]);
                return array;
            });
        fakes.Add<void(Object*, int32_t, Object*)>("NuvroEngine.Material::SetTextureImpl(System.Int32,NuvroEngine.Texture)",
                                                   [this](Object* material, int32_t id, Object* texture) { textures[{material, id}] = texture; });
        fakes.Add<int32_t()>("NuvroEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", [] { return 8; }).Static();
        fakes.Add<int32_t(Object*)>("NuvroEngine.Object::GetInstanceIDOfNative(NuvroEngine.Object)", [this](Object* object) {
            // Given on the first request and the same on later ones. With an empty table the first
            // object gets -2 * (0 + 1) = -2 and the next one -4.
            return instanceIds.emplace(object, -2 * (int32_t(instanceIds.size()) + 1)).first->second;
        });
        fakes.Add<void(Object*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)", [this](Object* object, int32_t flags) { hideFlags[object] = flags; });
        fakes.Add<ObjectRef(Object*)>("NuvroEngine.Object::GetName(NuvroEngine.Object)", [this](Object* object) {
            auto found = names.find(object);
            // An object without an entry has an empty name, not a null one.
            return ObjectRef(System::String::New(found != names.end() ? found->second : std::string()).Get());
        });
        fakes.Add<void(Object*, bool)>("NuvroEngine.Object::DestroyImmediate(NuvroEngine.Object,System.Boolean)", [this](Object* object, bool) {
                 // Recorded as an address only, for tests to look up afterwards; the entry goes
                 // when Forget is called for that address.
                 destroyed.insert(object);
                 NuvroEngine::DestroyFakeEngineObject(static_cast<NuvroEngine::Object*>(object));
             })
            .Static();
        fakes.Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [this](Object* path, Object*) -> Object* {
                 // Raised before the search, so loads that find nothing count as well; those
                 // return null. The requested type is not looked at.
                 ++resourceLoads;
                 auto found = resources.find(static_cast<System::String*>(path)->ToUtf8());
                 return found != resources.end() ? found->second.Get() : nullptr;
             })
            .Static();
        fakes.Add<ScriptRuntime::Ref<System::String>(Object*)>("NuvroEngine.TextAsset::get_text", [this](Object* asset) {
            auto found = texts.find(asset);
            return System::String::New(found != texts.end() ? found->second : std::string());
        });
        // Every texture format is reported as supported, so code that asks first does not take its
        // path for an unsupported one.
        fakes.Add<bool(int32_t)>("NuvroEngine.SystemInfo::SupportsTextureFormatNative(NuvroEngine.TextureFormat)", [](int32_t) { return true; }).Static();
        fakes.Add<int32_t(int32_t, bool)>("NuvroEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(NuvroEngine.TextureFormat,System.Boolean)",
                                          [](int32_t format, bool) { return format; })
            .Static();
        fakes.Add<bool(Object*, int32_t, int32_t, int32_t, int32_t, intptr_t)>(
                 "NuvroEngine.Texture2D::Internal_CreateImpl(NuvroEngine.Texture2D,System.Int32,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,"
                 "NuvroEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)",
                 [this](Object* texture, int32_t width, int32_t height, int32_t, int32_t, intptr_t) {
                     static_cast<NuvroEngine::Object*>(texture)->m_CachedPtr = NuvroEngine::FakeNativeObject();
                     // A texture made by script code starts readable, with no applies counted; the
                     // format and creation flags are dropped.
                     textureStates[texture] = TextureState{width, height, true, 0};
                     return true;
                 })
            .Static();
        fakes.Add<int32_t(Object*)>("NuvroEngine.Texture::GetDataWidth()", [this](Object* texture) { return textureStates[texture].width; });
        fakes.Add<int32_t(Object*)>("NuvroEngine.Texture::GetDataHeight()", [this](Object* texture) { return textureStates[texture].height; });
        fakes.Add<bool(Object*)>("NuvroEngine.Texture2D::get_isReadable()", [this](Object* texture) { return textureStates[texture].readable; });
        // Both resize calls change only the size: the readable flag and the apply count stay, and
        // the answer is true even for a texture marked unreadable.
        fakes.Add<bool(Object*, int32_t, int32_t)>("NuvroEngine.Texture2D::ResizeImpl(System.Int32,System.Int32)", [this](Object* texture, int32_t width, int32_t height) {
            textureStates[texture].width = width;
            textureStates[texture].height = height;
            return true;
        });
        fakes.Add<bool(Object*, int32_t, int32_t, int32_t, bool)>("NuvroEngine.Texture2D::ResizeWithFormatImpl(System.Int32,System.Int32,NuvroEngine.TextureFormat,System.Boolean)",
                                                                  [this](Object* texture, int32_t width, int32_t height, int32_t, bool) {
                                                                      textureStates[texture].width = width;
                                                                      textureStates[texture].height = height;
                                                                      return true;
                                                                  });
        fakes.Add<void(Object*, bool, bool)>("NuvroEngine.Texture2D::ApplyImpl(System.Boolean,System.Boolean)",
                                             [this](Object* texture, bool, bool) { ++textureStates[texture].applies; });
    }

    // Drops whatever the tables hold for an object at this address: a new object may take
    // the address of one that died, and starts with none of its state.
    void Forget(const Object* object)
    {
        // In these tables the address is only the first half of the key, so the whole table is
        // walked; erase returns the next entry, which keeps the iterator valid. A new table keyed
        // by object needs its line in this method, or a reused address would inherit old state.
        auto erasePairs = [object](auto& table) {
            for (auto it = table.begin(); it != table.end();)
                it = it->first.first == object ? table.erase(it) : std::next(it);
        };
        erasePairs(floats);
        erasePairs(textures);
        erasePairs(colors);
        shaderOf.erase(object);
        keywords.erase(object);
        hideFlags.erase(object);
        instanceIds.erase(object);
        names.erase(object);
        destroyed.erase(object);
        texts.erase(object);
        textureStates.erase(object);
    }

    // A fake engine object of the class, with its script constructor run and a name.
    template<typename T>
    ScriptRuntime::Ref<T> Make(const std::string& name = std::string())
    {
        ScriptRuntime::Ref<T> object = NuvroEngine::NewFakeEngineObject<T>();
        // Runs once the address is known but before the constructor, so that state the constructor
        // stores through the fake calls is kept.
        Forget(object.Get());
        // Classes that have no ctor() are accepted and simply skip this step.
        if constexpr (requires { object->ctor(); })
            object->ctor();
        names[object.Get()] = name;
        return object;
    }
    // A wrapper as the engine makes one for its own object: no script constructor.
    template<typename T>
    ScriptRuntime::Ref<T> MakeWrapper(const std::string& name = std::string())
    {
        ScriptRuntime::Ref<T> object = NuvroEngine::NewFakeEngineObject<T>();
        Forget(object.Get());
        names[object.Get()] = name;
        return object;
    }
    ScriptRuntime::Ref<NuvroEngine::Texture2D> MakeTexture(int32_t width, int32_t height, bool readable = true)
    {
        // No script constructor runs and no name is stored; the state is written directly, which
        // also allows an unreadable texture.
        ScriptRuntime::Ref<NuvroEngine::Texture2D> texture = NuvroEngine::NewFakeEngineObject<NuvroEngine::Texture2D>();
        Forget(texture.Get());
        textureStates[texture.Get()] = TextureState{width, height, readable, 0};
        return texture;
    }
    // Shares the table of the PropertyToID call, so a test gets the same id whether it asks before
    // or after the code under test.
    int32_t PropertyId(const std::string& name) { return propertyIds.emplace(name, int32_t(propertyIds.size()) + 1).first->second; }
    // Searches by value, which is unambiguous because each name has its own id; an id never given
    // out yields an empty string.
    std::string PropertyName(int32_t id) const
    {
        for (const auto& entry : propertyIds)
            if (entry.second == id)
                return entry.first;
        return std::string();
    }

    // Declared first and so destroyed last, after the font engine and all the tables.
    ScriptRuntime::FakeInternalCalls fakes;
    NuvroEngine::TextCore::LowLevel::FakeFontEngineCalls fontEngine;
    // The log call writes here through a pointer, and the missing-float message is added to the
    // same list, so a test sees both kinds in the order they came.
    std::vector<std::string> log;
    std::map<std::string, int32_t> propertyIds;
    std::map<std::string, ObjectRef> shaders;
    std::map<const Object*, const Object*> shaderOf;
    std::map<std::pair<const Object*, int32_t>, float> floats;
    std::map<std::pair<const Object*, int32_t>, const Object*> textures;
    std::map<std::pair<const Object*, int32_t>, NuvroEngine::Color> colors;
    std::map<const Object*, std::vector<std::string>> keywords;
    std::map<const Object*, int32_t> hideFlags;
    std::map<const Object*, int32_t> instanceIds;
    std::map<const Object*, std::string> names;
    std::set<const Object*> destroyed;
    std::map<std::string, ObjectRef> resources;
    int32_t resourceLoads = 0;
    int32_t materialCopies = 0;
    std::map<const Object*, std::string> texts;
    std::map<const Object*, TextureState> textureStates;
};
} // namespace RichText
