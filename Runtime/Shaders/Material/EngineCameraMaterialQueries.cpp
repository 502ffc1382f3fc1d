/*
 * Reads passes, queues, tags and light modes out of runtime shaders and applies passes, turning a
 * missing shader or an index out of range into a plain result such as -1, 0, false or
 * kPassNotApplied. Queries on a Material work on the live object and mostly on its active
 * subshader; queries on SharedMaterialData or Shader work on a record already acquired and, where
 * they need one, on a subshader index the caller passes. Results chain: a subshader index found by
 * one query feeds the pass queries, and a pass index found there feeds ApplyMaterialPass.
 */
#include "Runtime/Shaders/Material/EngineCameraMaterialQueries.h"

#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ShaderSubProgramLoader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// The active subshader of the material's runtime shader; null without one.
const RuntimeSubShader* ActiveSubShader(Material& material)
{
    Shader* shader = material.GetShader();
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The stored index is checked at both ends: with two subshaders, 0 and 1 are accepted while -1
    // and 2 give null.
    if (runtime == nullptr || runtime->m_ActiveSubShader < 0 || runtime->m_ActiveSubShader >= runtime->GetSubShaderCount())
        return nullptr;
    return &runtime->GetSubShader(runtime->m_ActiveSubShader);
}

// Takes the subshader index from the caller instead of the shader's active one, so a replacement
// or lighting subshader can be examined too. The result points into the runtime shader and must
// not outlive it.
const RuntimeSubShader* SubShaderOf(const Shader* shader, int subShader)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
        return nullptr;
    return &runtime->GetSubShader(subShader);
}

// The pass index counts within the active subshader; null covers both a missing subshader and an
// index out of range.
const RuntimePass* PassOf(Material& material, int pass)
{
    const RuntimeSubShader* subShader = ActiveSubShader(material);
    return subShader != nullptr && pass >= 0 && pass < subShader->GetPassCount() ? &subShader->GetPass(pass) : nullptr;
}
} // namespace

// The type test comes before the cast, so null and objects of other types, such as a shader, both
// give null.
Material* EngineCameraMaterialQueries::AsMaterial(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
}

// The caller owns one reference to the returned record and must release it. The call may build
// properties and refresh state keys first.
SharedMaterialData* EngineCameraMaterialQueries::AcquireMaterialData(Material& material)
{
    return material.AcquireSharedData();
}

int EngineCameraMaterialQueries::GetPassCount(Material& material)
{
    return material.GetPassCount();
}

// Searches the passes of all subshaders, not just the active one, so a lit pass in a subshader
// that is not in use still counts.
bool EngineCameraMaterialQueries::HasLitPasses(Material& material)
{
    Shader* shader = material.GetShader();
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return false;
    const ShaderTagID lit[] = {ShaderTag::GetTagID("VERTEX"), ShaderTag::GetTagID("FORWARDBASE"), ShaderTag::GetTagID("FORWARDADD"),
                               ShaderTag::GetTagID("PREPASSBASE"), ShaderTag::GetTagID("PREPASSFINAL")};
    for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
    {
        const RuntimeSubShader& subShader = runtime->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            // A pass is lit when its light mode tag equals one of the five IDs above; one match
            // settles the answer.
            const ShaderTagID mode = subShader.GetPass(p).GetTag(ShaderTagID{kShaderTagLightMode});
            for (const ShaderTagID& word : lit)
                if (mode == word)
                    return true;
        }
    }
    return false;
}

// A missing pass also reports kPassTypeAlways, so this result alone doesn't tell whether the pass
// exists.
int EngineCameraMaterialQueries::GetPassLightMode(Material& material, int pass)
{
    const RuntimePass* found = PassOf(material, pass);
    return found != nullptr ? found->GetPassType() : kPassTypeAlways;
}

// False for a missing pass as well as for a pass of another kind.
bool EngineCameraMaterialQueries::IsPlainPass(Material& material, int pass)
{
    const RuntimePass* found = PassOf(material, pass);
    return found != nullptr && found->GetKind() == kRuntimePassNormal;
}

// The first matching pass in pass order wins. -1 means no active subshader or no match.
int EngineCameraMaterialQueries::FindPassWithTagValue(Material& material, const char* name, const char* value)
{
    const RuntimeSubShader* subShader = ActiveSubShader(material);
    if (subShader == nullptr)
        return -1;
    const ShaderTagID tag = ShaderTag::GetTagID(name);
    const ShaderTagID wanted = ShaderTag::GetTagID(value);
    for (int pass = 0; pass < subShader->GetPassCount(); ++pass)
        if (subShader->GetPass(pass).GetTag(tag) == wanted)
            return pass;
    return -1;
}

bool EngineCameraMaterialQueries::ApplyPass(Material& material, int pass, ShaderPassContext& context)
{
    Shader* shader = material.GetShader();
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // Without a runtime shader the index is only a placeholder: SetPass makes the same check and
    // returns 0xFFFFFFFF, which becomes false here. An active index of -1 is refused there too.
    const int subShader = runtime != nullptr ? runtime->m_ActiveSubShader : 0;
    return material.SetPass(pass, context, subShader) != 0xFFFFFFFFu;
}

Shader* EngineCameraMaterialQueries::GetShader(const SharedMaterialData& material)
{
    return material.shader;
}

// Gives the shader's own queue; a custom queue set on a material is not seen here.
int EngineCameraMaterialQueries::GetShaderRenderQueue(const Shader* shader)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->m_RenderQueue : kDefaultShaderRenderQueue;
}

// Finds the subshader of the replacement whose tag value equals the material's. For a material
// tagged Opaque and a replacement with subshaders Transparent and Opaque, the result is 1.
int EngineCameraMaterialQueries::FindReplacementSubShader(const Shader* replacement, const SharedMaterialData& material, int32_t tag)
{
    if (replacement == nullptr)
        return -1;
    ShaderTagID value{material.GetTagOverride(tag)};
    // ID 0 stands for no override, and then the shader's own tag is asked. If that is 0 too, the
    // result is -1.
    if (value.id == 0 && material.shader != nullptr && material.shader->GetRuntimeShader() != nullptr)
        value = material.shader->GetRuntimeShader()->GetTag(ShaderTagID{tag}, true);
    // A material without the tag has no replacement.
    return value.id != 0 ? replacement->FindSubShaderWithTagValue(ShaderTagID{tag}, value) : -1;
}

// -1 comes back for a bad index, but a subshader may also store -1 itself, so callers can't tell
// the two apart.
int EngineCameraMaterialQueries::GetSubShaderRenderQueue(const Shader* shader, int subShader)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
        return -1;
    return runtime->GetSubShader(subShader).m_Queue;
}

bool EngineCameraMaterialQueries::IsInstancingEnabled(const SharedMaterialData& material)
{
    return material.HasFlag(SharedMaterialData::kInstancingEnabled);
}

int EngineCameraMaterialQueries::GetLightingSubShader(const Shader* shader, int path)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || path < 0 || path >= kRenderPathCount)
        return -1;
    // The stored index is checked again, since a path without a subshader of its own must come out
    // as -1 and not as an index into the list.
    const int subShader = runtime->m_RenderPathSubShaders[path];
    return subShader >= 0 && subShader < runtime->GetSubShaderCount() ? subShader : -1;
}

int EngineCameraMaterialQueries::GetActiveSubShader(const Shader* shader)
{
    return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
}

// Packs the subshader's three booleans into separate bits; an unknown subshader has none set.
uint32_t EngineCameraMaterialQueries::GetSubShaderFlags(const Shader* shader, int subShader)
{
    const RuntimeSubShader* found = SubShaderOf(shader, subShader);
    if (found == nullptr)
        return 0;
    return (found->m_ForwardBaseOnlyDirectional ? kSubShaderForwardBaseOnlyDirectional : 0u) | (found->m_HasForwardAddPass ? kSubShaderHasForwardAdd : 0u) |
           (found->m_ForwardAddNeedsShadows ? kSubShaderForwardAddNeedsShadows : 0u);
}

int EngineCameraMaterialQueries::GetSubShaderPassCount(const Shader* shader, int subShader)
{
    const RuntimeSubShader* found = SubShaderOf(shader, subShader);
    return found != nullptr ? found->GetPassCount() : 0;
}

// Fills the description only when it returns true; on false the caller's struct keeps its old
// contents. The pass pointer refers into the runtime shader and lasts no longer than it.
bool EngineCameraMaterialQueries::GetPassDescription(const Shader* shader, int subShader, int pass, ShaderPassDescription& out)
{
    const RuntimeSubShader* found = SubShaderOf(shader, subShader);
    if (found == nullptr || pass < 0 || pass >= found->GetPassCount())
        return false;
    const RuntimePass& runtimePass = found->GetPass(pass);
    out.pass = &runtimePass;
    out.lightMode = runtimePass.GetPassType();
    out.kind = runtimePass.GetKind();
    out.flags = uint32_t(runtimePass.m_PassFlags);
    out.grabTextureName = runtimePass.m_GrabTextureName;
    out.hasInstancingVariant = runtimePass.m_HasInstancingVariant;
    out.hasProceduralInstancingVariant = runtimePass.m_HasProceduralInstancingVariant;
    return true;
}

// Both output indices are written only on success, and passSubShader may differ from the subshader
// asked about.
bool EngineCameraMaterialQueries::FindShadowCasterPass(const Shader* shader, int subShader, int& passSubShader, int& pass)
{
    const RuntimeSubShader* found = SubShaderOf(shader, subShader);
    // A subshader that doesn't cast shadows ends the search, even if another one has a caster
    // pass.
    if (found == nullptr || !found->m_CastsShadows)
        return false;
    // The subshader's own caster is preferred. If its index is -1, the loop below takes the first
    // one in subshader order: with a caster at pass 2 of subshader 0, the result is 0 and 2.
    if (found->m_FirstShadowCasterPass >= 0 && found->m_FirstShadowCasterPass < found->GetPassCount())
    {
        passSubShader = subShader;
        pass = found->m_FirstShadowCasterPass;
        return true;
    }
    // The shader's first shadow caster elsewhere, as the shader itself keeps it.
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
    {
        const int index = runtime->GetSubShader(s).FindFirstPassWithLightMode(ShaderTagID{kShaderTagShadowCaster});
        if (index >= 0)
        {
            passSubShader = s;
            pass = index;
            return true;
        }
    }
    return false;
}

bool EngineCameraMaterialQueries::IsPassDisabled(const SharedMaterialData& material, int lightMode)
{
    if (material.disabledPasses.empty())
        return false;
    // The disabled list holds tag IDs, so the light mode is turned into its tag before comparing.
    const int32_t tag = ShaderTag::GetPassTypeTag(lightMode).id;
    for (int32_t disabled : material.disabledPasses)
        if (disabled == tag)
            return true;
    return false;
}

bool EngineCameraMaterialQueries::IgnoresProjector(const Shader* shader)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->m_IgnoreProjector;
}

// The instance ID serves as the ordering value; a null shader gets 0.
int32_t EngineCameraMaterialQueries::GetShaderOrder(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

uint32_t EngineCameraMaterialQueries::ApplyMaterialPass(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, ShaderPassContext& context,
                                                        GrabPassMap* grabs)
{
    // For callers that don't need the chosen programs' parameters: the sets are filled and
    // dropped.
    PassProgramSets programs;
    return ApplyMaterialPassWithPrograms(material, shader, subShader, pass, context, grabs, programs);
}

uint32_t EngineCameraMaterialQueries::ApplyMaterialPassWithPrograms(const SharedMaterialData& material, const Shader* shader, int subShader, int pass,
                                                                    ShaderPassContext& context, GrabPassMap* grabs, PassProgramSets& programs)
{
    // Cleared before the checks, so a failed call can't leave parameters of an earlier pass
    // behind.
    programs = PassProgramSets();
    const RuntimeSubShader* found = SubShaderOf(shader, subShader);
    if (found == nullptr || pass < 0 || pass >= found->GetPassCount())
        return kPassNotApplied;
    // The material's keywords are merged only for this call. Without the restore below they would
    // leak into the next draw that uses the same context.
    const ShaderKeywordSet saved = context.keywords;
    for (int i = 0; i < 4; ++i)
        context.keywords.words[i] |= material.keywords.words[i];
    RuntimeSubProgram* chosen[kRuntimeStageCount] = {};
    // The record's state key is used as it stands. Unlike Material::ApplyPass, nothing here
    // refreshes it, so the record should come from an acquire that did.
    const uint32_t channels = found->GetPass(pass).ApplyPass(int(material.stateKey), &material.properties, context, shader, chosen, nullptr, grabs);
    context.keywords = saved;
    // The copy below uses one stage index for both arrays, so their sizes must agree.
    static_assert(int(kRuntimeStageCount) == PassProgramSets::kStageCount, "one parameter set per program stage");
    // The parameter pointers refer into the chosen subprograms; a stage without a program gets
    // null.
    if (channels != kPassNotApplied)
        for (int stage = 0; stage < kRuntimeStageCount; ++stage)
            programs.stages[stage] = chosen[stage] != nullptr ? &chosen[stage]->info.params : nullptr;
    return channels;
}

EngineCameraMaterialQueries& GetEngineCameraMaterialQueries()
{
    // Built on the first call and shared from then on; the class adds no fields.
    static EngineCameraMaterialQueries s_Queries;
    return s_Queries;
}
