/*
 * Resolves shader names to live shaders through two tables: m_ObjectToName, which is serialized,
 * and m_NameToObject, an index by name derived from it and not stored. AddShader extends both, and
 * a read fills the first and then rebuilds the second, so a change to one without the other makes
 * lookups miss shaders. FindShader tries the name as given and then, once, the newer name from the
 * legacy table. FindShaderForUsePass sits on top and ties the lookup to a shader's own dependency
 * list.
 */
#include "Runtime/Shaders/Asset/ScriptMapper.h"

#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Asset/Shader.h"

TypeRecord ScriptMapper::s_Type;

namespace
{
// Hide flags of a built-in copy that is neither shown nor saved.
constexpr uint32_t kHideAndDontSave = 61;
// Transfer option under which shaders are listed only when they are preloaded.
constexpr int kSkipUnpreloadedShadersOption = 0x2000000;

// Both pointers refer to string literals, so MapLegacyShaderName can hand out newName without
// anyone owning or freeing it.
struct LegacyName
{
    const char* oldName;
    const char* newName;
};

// Searched in order with exact comparison; several old names begin with a blank.
const LegacyName kLegacyNames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Pins the row count so that a row lost or doubled in an edit stops the build; adding a name on
// purpose means raising the number here as well.
static_assert(sizeof(kLegacyNames) / sizeof(kLegacyNames[0]) == 78, "the legacy table has 78 entries");

// Transfer types without a GetOptions method count as having no options set, so for them the
// shader map is always transferred.
template<typename Transfer>
int OptionsOf(Transfer& transfer)
{
    if constexpr (requires { transfer.GetOptions(); })
        return transfer.GetOptions();
    else
        return 0;
}

bool IsHiddenAndUnsaved(const Object& object)
{
    // Every bit of the mask has to be set: flags 63 pass, because 63 & 61 is 61, while flags 1
    // alone do not.
    return (object.GetHideFlags() & kHideAndDontSave) == kHideAndDontSave;
}
} // namespace

template<typename Fields>
void ScriptMapper::TransferFields(Fields& fields)
{
    // Nothing in the stream tells whether the map was left out, so a read must reach the same
    // answer here as the write did. On a read, the m_PreloadShaders tested is the object's value
    // from before the read, since the stored flag follows the map.
    const bool skipShaders = (OptionsOf(fields.GetTransfer()) & kSkipUnpreloadedShadersOption) != 0 && !m_PreloadShaders;
    if (!skipShaders)
    {
        fields.Record("m_Shaders", "NameToObjectMap", &m_ObjectToName, [&] {
            fields.Map("m_ObjectToName", m_ObjectToName, [&](std::pair<PPtr<Shader>, core::string>& entry) {
                fields.Record("data", "pair", &entry, [&] {
                    fields.Reference("first", entry.first);
                    fields.String("second", entry.second);
                });
            });
        });
    }
    fields.Basic("m_PreloadShaders", m_PreloadShaders);
    // The index is not part of the stored form, so a read has to derive it again or FindShader
    // would go on answering from the old entries. Transfers that do not read leave the call out at
    // compile time.
    if constexpr (Fields::kReading)
        RebuildNameIndex();
}

NUVRO_DEFINE_FIELD_TRANSFERS(ScriptMapper)

void ScriptMapper::RebuildNameIndex()
{
    // Without the clear a second read would add every name again, because a multimap keeps
    // duplicates. The loop runs in instance ID order and equal names keep their insertion order,
    // so after a rebuild shaders sharing a name are ordered by instance ID, no longer by
    // registration.
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.emplace(name, shader);
}

void ScriptMapper::AddShader(Shader& shader)
{
    // The index is touched only when the shader is new to m_ObjectToName, which keeps one index
    // entry per shader. The name is copied at this moment: a shader renamed later is still found
    // under the name it was registered with, even if it is added again.
    if (m_ObjectToName.emplace(PPtr<Shader>(&shader), core::string(shader.GetName())).second)
        m_NameToObject.emplace(core::string(shader.GetName()), PPtr<Shader>(&shader));
}

Shader* ScriptMapper::FindShaderInMap(const char* name) const
{
    Shader* choice = nullptr;
    const auto range = m_NameToObject.equal_range(core::string(name));
    for (auto it = range.first; it != range.second; ++it)
    {
        // Entries of destroyed shaders are not removed from the index, so a reference that no
        // longer resolves is stepped over here.
        Shader* shader = it->second.Get();
        if (shader == nullptr)
            continue;
        // A hidden copy is accepted only while nothing has been chosen. Hidden then visible ends
        // with the visible one, visible then hidden keeps the visible one, and hidden then hidden
        // keeps the first.
        if (choice == nullptr || !IsHiddenAndUnsaved(*shader))
            choice = shader;
    }
    return choice;
}

Shader* ScriptMapper::FindShader(const char* name) const
{
    // The exact name goes first, so a live shader that really is called "Diffuse" is preferred to
    // "Legacy Shaders/Diffuse".
    if (Shader* shader = FindShaderInMap(name))
        return shader;
    const char* newName = MapLegacyShaderName(name);
    return newName != nullptr ? FindShaderInMap(newName) : nullptr;
}

const char* ScriptMapper::MapLegacyShaderName(const char* name)
{
    for (const LegacyName& entry : kLegacyNames)
    {
        // The whole string is compared, blanks included: " Diffuse" has its own row, while
        // "Diffuse " with a trailing blank matches none. The name must not be null.
        if (std::strcmp(entry.oldName, name) == 0)
            return entry.newName;
    }
    return nullptr;
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerFromContext(kScriptMapper));
}

// For callers that cannot go on without the mapper; those that can, such as FindShaderForUsePass,
// take the pointer and test it.
ScriptMapper& GetScriptMapper()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Assert(mapper != nullptr);
    return *mapper;
}

Shader* FindShaderForUsePass(const char* name, dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly)
{
    if (searchListOnly)
    {
        const char* newName = ScriptMapper::MapLegacyShaderName(name);
        for (const PPtr<Shader>& dependency : dependencies)
        {
            Shader* shader = dependency.Get();
            // The order of the list decides, not the kind of match: an entry with the newer name
            // that stands earlier is returned before a later one with the exact name. A request
            // for " VertexLit" is met by a dependency called "Legacy Shaders/VertexLit".
            if (shader != nullptr && (std::strcmp(shader->GetName(), name) == 0 || (newName != nullptr && std::strcmp(shader->GetName(), newName) == 0)))
                return shader;
        }
        // In this mode the mapper is not asked and the list does not grow, even if a registered
        // shader has the name.
        return nullptr;
    }
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (shader == nullptr)
        return nullptr;
    const int32_t instanceID = shader->GetInstanceID();
    bool listed = false;
    // Comparing instance IDs avoids resolving the dependencies, and keeps the list free of
    // duplicates when two use-passes reach one shader by its old and its new name.
    for (const PPtr<Shader>& dependency : dependencies)
        listed = listed || dependency.GetInstanceID() == instanceID;
    if (!listed)
        dependencies.push_back(PPtr<Shader>(instanceID));
    return shader;
}

void RegisterScriptMapperClass()
{
    RegisterObjectClass({&ScriptMapper::s_Type, GlobalGameManager::GetTypeStatic(), "ScriptMapper", "", "Core", 94, sizeof(ScriptMapper),
                         &ProduceObjectOfType<ScriptMapper>});
}
