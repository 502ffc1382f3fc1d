#pragma once
// Test support: materials on fake engine calls for the stencil tests. Each material has a
// set of shader properties (by default the six stencil ones and the alpha-clip one), the
// integer values set on it, its enabled keywords and hide flags; a material made from
// another copies its properties. Names go to the host's name table. Deferred destruction
// is recorded and carried out by EndFrame, as the engine does at the end of a frame.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/StencilMaterialCache.h"

namespace NuvroEngine::UI
{
class FakeStencilMaterials
{
public:
    using Object = ScriptRuntime::Object;
    using Text = Ref<System::String>;

    FakeStencilMaterials(ScriptRuntime::FakeInternalCalls& fakes, std::map<const Object*, std::string>& names) : m_Names(names)
    {
        fakes.Add<int32_t(Text)>("NuvroEngine.Shader::PropertyToID(System.String)", [this](Text name) { return IdOf(name->ToUtf8()); }).Static();
        fakes.Add<void(Object*, Object*)>("NuvroEngine.Material::CreateWithMaterial(NuvroEngine.Material,NuvroEngine.Material)",
                                          [this](Object* material, Object* source) {
                                              static_cast<NuvroEngine::Object*>(material)->m_CachedPtr = NuvroEngine::FakeNativeObject();
                                              State copy;
                                              copy.properties = state[source].properties;
                                              state[material] = std::move(copy);  // nothing from a dead material at this address
                                              ++copiesMade;
                                          })
            .Static();
        fakes.Add<bool(Object*, int32_t)>("NuvroEngine.Material::HasProperty(System.Int32)",
                                          [this](Object* material, int32_t id) { return state[material].properties.count(NameOf(id)) != 0; });
        fakes.Add<void(Object*, int32_t, float)>("NuvroEngine.Material::SetFloatImpl(System.Int32,System.Single)", [this](Object* material, int32_t id, float value) {
            state[material].values[NameOf(id)] = static_cast<int32_t>(value);
        });
        fakes.Add<void(Object*, Text)>("NuvroEngine.Material::EnableKeyword(System.String)",
                                       [this](Object* material, Text keyword) { state[material].keywords.insert(keyword->ToUtf8()); });
        fakes.Add<void(Object*, Text)>("NuvroEngine.Material::DisableKeyword(System.String)",
                                       [this](Object* material, Text keyword) { state[material].keywords.erase(keyword->ToUtf8()); });
        fakes.Add<void(Object*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)",
                                          [this](Object* object, int32_t flags) { state[object].hideFlags = flags; });
        fakes.Add<void(Object*, Object*)>("NuvroEngine.Object::SetName(NuvroEngine.Object,System.String)",
                                          [this](Object* object, Object* name) { m_Names[object] = static_cast<System::String*>(name)->ToUtf8(); });
        fakes.Add<void(Object*, float)>("NuvroEngine.Object::Destroy(NuvroEngine.Object,System.Single)", [this](Object* object, float) {
                 ++destroyCalls;
                 m_Pending.push_back(Ref<Object>(object));
             })
            .Static();
    }

    // A material with the stencil properties except the one named, with or without the
    // alpha-clip property.
    Ref<NuvroEngine::Material> NewMaterial(const std::string& name, const std::string& missing = "", bool alphaClip = true)
    {
        Ref<NuvroEngine::Material> material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        state[material.Get()] = State();  // a dead material may have left state at this address
        m_Names[material.Get()] = name;
        for (const char* property : {StencilMaterialCache::kStencilReferenceProperty, StencilMaterialCache::kStencilOperationProperty,
                                     StencilMaterialCache::kStencilCompareProperty, StencilMaterialCache::kStencilReadMaskProperty,
                                     StencilMaterialCache::kStencilWriteMaskProperty, StencilMaterialCache::kColorMaskProperty})
        {
            if (property != missing)
                state[material.Get()].properties.insert(property);
        }
        if (alphaClip)
            state[material.Get()].properties.insert(StencilMaterialCache::kAlphaClipProperty);
        return material;
    }

    // The stencil values of a material as "reference op comparison read write colour".
    std::string StencilOf(const Object* material)
    {
        auto& values = state[material].values;
        return std::to_string(values[StencilMaterialCache::kStencilReferenceProperty]) + " " + std::to_string(values[StencilMaterialCache::kStencilOperationProperty]) +
               " " + std::to_string(values[StencilMaterialCache::kStencilCompareProperty]) + " " +
               std::to_string(values[StencilMaterialCache::kStencilReadMaskProperty]) + " " +
               std::to_string(values[StencilMaterialCache::kStencilWriteMaskProperty]) + " " + std::to_string(values[StencilMaterialCache::kColorMaskProperty]);
    }

    // Destroys what was destroyed with a delay during the frame.
    void EndFrame()
    {
        for (Ref<Object>& object : m_Pending)
            NuvroEngine::DestroyFakeEngineObject(static_cast<NuvroEngine::Object*>(object.Get()));
        m_Pending.clear();
    }

    struct State
    {
        std::set<std::string> properties;
        std::map<std::string, int32_t> values;
        std::set<std::string> keywords;
        int32_t hideFlags = 0;
    };
    std::map<const Object*, State> state;
    int copiesMade = 0;
    int destroyCalls = 0;

private:
    int32_t IdOf(const std::string& name)
    {
        auto found = std::find(m_Ids.begin(), m_Ids.end(), name);
        if (found != m_Ids.end())
            return static_cast<int32_t>(found - m_Ids.begin());
        m_Ids.push_back(name);
        return static_cast<int32_t>(m_Ids.size() - 1);
    }
    std::string NameOf(int32_t id) const { return id >= 0 && id < static_cast<int32_t>(m_Ids.size()) ? m_Ids[static_cast<size_t>(id)] : std::string(); }

    std::map<const Object*, std::string>& m_Names;
    std::vector<std::string> m_Ids;
    std::vector<Ref<Object>> m_Pending;
};
} // namespace NuvroEngine::UI
