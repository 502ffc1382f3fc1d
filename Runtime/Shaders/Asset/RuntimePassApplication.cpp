// Variant selection with exclusion and the application of a pass for a draw: programs,
// then the render state resolved per state key into shared device states.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/XXHash.h"

namespace
{
// Shared by the state key and the parameter hash. Changing it changes the hashes, so they no
// longer match values computed earlier.
constexpr uint32_t kStateKeySeed = 0x8f37154b;
// What Apply returns when no vertex program supplies a channel mask: for passes that are not
// normal, for skipped draws and for a missing vertex stage.
constexpr uint32_t kNoChannelMask = 0xFFFFFFFFu;

ShaderKeywordSet Intersect(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
{
    ShaderKeywordSet result;
    for (int i = 0; i < 4; ++i)
        result.words[i] = a.words[i] & b.words[i];
    return result;
}

// The keywords of a that b lacks. FindBestLocked uses it to count what a variant demands but the
// draw has not enabled.
ShaderKeywordSet Without(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
{
    ShaderKeywordSet result;
    for (int i = 0; i < 4; ++i)
        result.words[i] = a.words[i] & ~b.words[i];
    return result;
}

// A name of -1 marks a value fixed in the shader. Otherwise the property is looked up in the two
// sheets, and one found in neither counts as 0.
float ResolveValue(const RuntimeStateValue& value, const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    if (value.name == -1)
        return value.value;
    const ShaderPropertyValueRef found = LookupFloatProperty(first, second, value.name);
    return found.value != nullptr ? *static_cast<const float*>(found.value) : 0.0f;
}

// Truncated toward zero and clamped.
int ResolveInt(const RuntimeStateValue& value, const ShaderPropertySheet* first, const ShaderPropertySheet* second, int low, int high)
{
    // The limits are tested before the cast, because converting a NaN or a float outside int's
    // range is undefined. With limits 0 and 8, 2.9 gives 2, -0.5 gives 0 and 12 gives 8; NaN gives
    // the low limit.
    const float number = ResolveValue(value, first, second);
    if (std::isnan(number))
        return low;
    if (number <= float(low))
        return low;
    if (number >= float(high))
        return high;
    return int(number);
}

// Like ResolveInt but over the full int range, with NaN giving 0. As a float, 2147483647 rounds up
// to 2147483648, so the upper test catches the first value that no longer fits.
int TruncateToInt(float number)
{
    if (std::isnan(number))
        return 0;
    if (number <= -2147483648.0f)
        return INT32_MIN;
    if (number >= 2147483647.0f)
        return INT32_MAX;
    return int(number);
}

// The test takes no property sheets, so it judges the stored block and not what a property would
// resolve to for this draw.
bool IsAtRest(const RuntimeStencilValues& block)
{
    return block.comp.IsFixed(8.0f) && block.pass.IsFixed(0.0f) && block.fail.IsFixed(0.0f) && block.zFail.IsFixed(0.0f);
}

// The defaults equal the values IsAtRest looks for: comparison 8 and operation 0 three times.
struct StencilFace
{
    uint8_t comp = 8, pass = 0, fail = 0, zFail = 0;
};

// False when the block is at rest.
bool ResolveStencilFace(const RuntimeStencilValues& block, const ShaderPropertySheet* first, const ShaderPropertySheet* second, StencilFace& face)
{
    if (IsAtRest(block))
        return false;
    // The limits also keep the numbers within uint8_t, so the narrowing loses nothing.
    face.comp = uint8_t(ResolveInt(block.comp, first, second, 0, 8));
    face.pass = uint8_t(ResolveInt(block.pass, first, second, 0, 7));
    face.fail = uint8_t(ResolveInt(block.fail, first, second, 0, 7));
    face.zFail = uint8_t(ResolveInt(block.zFail, first, second, 0, 7));
    return true;
}

// The programs of the error shader's first pass of its active subshader, each its first
// variant; false without an error shader.
bool FillErrorPrograms(RuntimeSubProgram* out[kRuntimeStageCount])
{
    // Cleared before the first return, so a caller that gets false finds null in each stage and
    // not a leftover program.
    for (int stage = 0; stage < kRuntimeStageCount; ++stage)
        out[stage] = nullptr;
    const Shader* error = Shader::GetLoadedErrorShader();
    const RuntimeShader* runtime = error != nullptr ? error->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    // The active index is clamped because it may lie outside the list. std::clamp needs a low
    // limit no greater than the high one, which the check for zero subshaders above provides.
    const int active = std::clamp(runtime->m_ActiveSubShader, 0, runtime->GetSubShaderCount() - 1);
    const RuntimeSubShader& subShader = runtime->GetSubShader(active);
    if (subShader.GetPassCount() == 0)
        return false;
    const RuntimePassState& state = subShader.GetPass(0).m_State;
    for (int stage = 0; stage < kRuntimeStageCount; ++stage)
    {
        RuntimeProgram* program = state.programs[stage];
        if (program == nullptr || program->GetSubProgramCount() == 0)
            continue;
        RuntimeSubProgram& first = program->GetSubProgram(0);
        // Creates the GPU program before the variant is handed out, because Apply goes straight on
        // to read it with GetGpuProgram.
        first.CreateGpuProgram();
        out[stage] = &first;
    }
    return true;
}
} // namespace

// --- variant selection ---------------------------------------------------------------

int RuntimeProgram::FindBestLocked(const ShaderKeywordSet& enabled) const
{
    // The caller must hold m_VariantLock, which guards the keyword list. The exclusion lock is
    // taken inside it, so code that needs both has to keep this order or risk a deadlock.
    SpinLock::ReadAutoLock exclusion(m_ExclusionLock);
    int best = -1;
    int bestScore = 0;
    for (int i = 0; i < int(m_VariantKeywords.size()); ++i)
    {
        const ShaderKeywordSet& keywords = m_VariantKeywords[size_t(i)];
        if (std::find(m_Excluded.begin(), m_Excluded.end(), keywords) != m_Excluded.end())
            continue;
        // A matched keyword adds 1 and a keyword the draw lacks costs 16. With A and C enabled,
        // the variant A scores 1, one without keywords 0, and A with B scores 1 - 16 = -15. Ties
        // keep the earlier variant.
        const int score = Intersect(keywords, enabled).CountEnabled() - 16 * Without(keywords, enabled).CountEnabled();
        // The test for -1 lets the first candidate in even with a negative score, so a variant is
        // found as long as one is not excluded.
        if (best == -1 || score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

int RuntimeProgram::FindBestSubProgram(const ShaderKeywordSet& enabled) const
{
    SpinLock::ReadAutoLock lock(m_VariantLock);
    return FindBestLocked(enabled);
}

// Just records the set, which hides matching variants from the next search. They stay in the
// program until RemoveVariantsIn takes them out.
void RuntimeProgram::Exclude(const ShaderKeywordSet& set)
{
    SpinLock::AutoLock lock(m_ExclusionLock);
    AddUniqueKeywordSet(m_Excluded, set);
}

// Gives a copy so that the caller can walk the sets after the lock is released.
dynamic_array<ShaderKeywordSet> RuntimeProgram::CopyExcludedKeywords() const
{
    SpinLock::ReadAutoLock lock(m_ExclusionLock);
    dynamic_array<ShaderKeywordSet> copy(kMemTempAlloc);
    copy.assign(m_Excluded.begin(), m_Excluded.end());
    return copy;
}

// Looks in the cache, then searches for the best variant and tests whether it can be used. A null
// result has two meanings that status tells apart: kSelectAccepted when there is nothing to
// choose, and 2 when the choice was rejected. In the second case rejected, if given, receives the
// variant's keywords.
RuntimeSubProgram* RuntimeProgram::SelectSubProgram(const ShaderKeywordSet& enabled, ShaderKeywordSet* rejected, int& status)
{
    status = kSelectAccepted;
    RuntimeSubProgram* answer = nullptr;
    {
        SpinLock::ReadAutoLock lock(m_VariantLock);
        if (m_SubPrograms.empty() && m_SerializedIndex == -1)
            return nullptr;
        const auto cached = m_Cache.find(enabled);
        if (cached != m_Cache.end())
            return cached->second;
        const int best = FindBestLocked(enabled);
        answer = best >= 0 ? m_SubPrograms[size_t(best)] : nullptr;
    }
    // Done outside the variant lock. An unusable variant is still accepted while the null renderer
    // runs.
    if (answer != nullptr && !answer->IsUsable() && !IsNullRendererRunning())
    {
        SpinLock::AutoLock lock(m_ExclusionLock);
        // Nothing is cached on this path, so the next call searches again with the new exclusions
        // in place.
        AddUniqueKeywordSet(m_Excluded, enabled);
        if (rejected != nullptr)
        {
            AddUniqueKeywordSet(m_Excluded, answer->keywords);
            *rejected = answer->keywords;
        }
        status = 2;
        return nullptr;
    }
    SpinLock::AutoLock lock(m_VariantLock);
    // A null answer is cached as well, which saves the search when no variant is left for these
    // keywords. If another thread stored the same keywords first, emplace keeps its entry.
    m_Cache.emplace(enabled, answer);
    return answer;
}

// Removes the variants whose keywords equal one of the sets exactly and reports whether there were
// some. The last variant moves into the gap, so indices and the order that decides ties may
// change.
bool RuntimeProgram::RemoveVariantsIn(const dynamic_array<ShaderKeywordSet>& sets)
{
    SpinLock::AutoLock lock(m_VariantLock);
    bool removed = false;
    for (size_t i = 0; i < m_SubPrograms.size();)
    {
        if (std::find(sets.begin(), sets.end(), m_VariantKeywords[i]) == sets.end())
        {
            ++i;
            continue;
        }
        // Removed variants are kept in this list and not destroyed here, because pointers to them
        // may already have been handed out by SelectSubProgram.
        m_Retired.push_back(m_SubPrograms[i]);
        // Both arrays change in step, since an index must name the same variant in each. i is not
        // advanced, because the variant moved here has not been tested yet.
        m_SubPrograms[i] = m_SubPrograms.back();
        m_VariantKeywords[i] = m_VariantKeywords.back();
        m_SubPrograms.pop_back();
        m_VariantKeywords.pop_back();
        removed = true;
    }
    // The cache may still point at removed variants, so it is emptied as a whole.
    if (removed)
        m_Cache.clear();
    return removed;
}

// Picks one variant per stage. A rejection excludes the keywords in the whole pass and starts the
// stages again; after such a round the excluded variants are removed and the selection is repeated
// until a round passes without rejection or kMaxSelectionRetries is reached. Unless the result is
// kSelectAccepted, out holds the error shader's programs, or null where there are none.
int RuntimePassState::SelectSubPrograms(const Shader* shader, const ShaderKeywordSet& enabled, RuntimeSubProgram* out[kRuntimeStageCount])
{
    int retries = 0;
    bool retried = false;
    bool errorOutcome = false;
    int result = kSelectAccepted;
    for (;;)
    {
        for (int stage = 0; stage < kRuntimeStageCount; ++stage)
            out[stage] = nullptr;
        for (int stage = 0; stage < kRuntimeStageCount; ++stage)
        {
            RuntimeProgram* program = programs[stage];
            if (program == nullptr)
                continue;
            int status = kSelectAccepted;
            ShaderKeywordSet rejected;
            RuntimeSubProgram* answer = program->SelectSubProgram(enabled, &rejected, status);
            if (status != 2)
            {
                out[stage] = answer;
                continue;
            }
            // Every stage leaves the rejected combination alone from now on.
            for (RuntimeProgram* other : programs)
            {
                if (other == nullptr)
                    continue;
                other->Exclude(enabled);
                other->Exclude(rejected);
            }
            // Stages chosen before the rejection are dropped too, since their variants were picked
            // before the new exclusions.
            for (int s = 0; s < kRuntimeStageCount; ++s)
                out[s] = nullptr;
            retried = true;
            ++retries;
            // The loop's increment turns -1 into 0, so selection starts over at the first stage.
            // Once the retries are used up, the remaining stages are still visited but the outcome
            // is an error.
            if (retries < kMaxSelectionRetries)
                stage = -1;
            else
                errorOutcome = true;
        }
        const RuntimeSubProgram* fragment = out[kRuntimeStageFragment];
        const GpuProgram* fragmentProgram = fragment != nullptr ? fragment->GetGpuProgram() : nullptr;
        // A missing vertex program beside a fragment program of kind 6 makes the selection
        // unusable; with another kind the missing stage is accepted.
        const bool unusable = out[kRuntimeStageVertex] == nullptr && fragmentProgram != nullptr && fragmentProgram->m_ProgramKind == 6;
        // A round without rejection ends the loop. errorOutcome may still be set from an earlier
        // round in which a program lost its last variant.
        if (!retried)
        {
            result = errorOutcome || unusable ? kSelectUseErrorPrograms : kSelectAccepted;
            break;
        }

        bool matched = false;
        {
            // The programs' exclusions are merged into the pass's own list, so a set rejected by
            // one stage is removed from the others as well.
            SpinLock::AutoLock lock(excludedLock);
            for (RuntimeProgram* program : programs)
            {
                if (program == nullptr)
                    continue;
                for (const ShaderKeywordSet& set : program->CopyExcludedKeywords())
                    AddUniqueKeywordSet(excludedKeywords, set);
            }
        }
        // Copied under the read lock, so that removal, which takes each program's variant lock,
        // runs without holding this one.
        const dynamic_array<ShaderKeywordSet> excluded = [&] {
            SpinLock::ReadAutoLock lock(excludedLock);
            dynamic_array<ShaderKeywordSet> copy(kMemTempAlloc);
            copy.assign(excludedKeywords.begin(), excludedKeywords.end());
            return copy;
        }();
        for (RuntimeProgram* program : programs)
        {
            if (program == nullptr || !program->RemoveVariantsIn(excluded))
                continue;
            matched = true;
            // A program without variants cannot supply its stage, so the pass is marked broken.
            // The mark is a member and outlives this call.
            if (program->GetSubProgramCount() == 0)
            {
                broken = true;
                errorOutcome = true;
            }
        }
        // Variants were removed, so a fresh round may now succeed. Clearing retried lets that
        // round end normally; retries keeps counting, which bounds the loop.
        if (matched && retries < kMaxSelectionRetries)
        {
            retried = false;
            continue;
        }
        if (matched || broken || errorOutcome || unusable)
            result = kSelectSkipDraw;
        else
            result = kSelectAccepted;
        break;
    }

    if (result != kSelectAccepted)
    {
        FillErrorPrograms(out);
        if (result == kSelectUseErrorPrograms)
            Shader::RecordProgramError(shader);
        else
            Shader::RecordProgramRecheck(shader);
    }
    return result;
}

// --- render state ----------------------------------------------------------------------

void RuntimePassState::ResolveRenderState(GfxDevice& device, const ShaderPropertySheet* first, const ShaderPropertySheet* second, RuntimeStateRecord& record) const
{
    GfxBlendState blend;
    // With separate blending off, target 0 alone is resolved and the others keep the defaults of
    // GfxBlendState.
    const int targets = separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        const RuntimeBlendTargetValues& values = rtBlend[i];
        GfxBlendTargetState& target = blend.renderTarget[i];
        target.srcBlend = uint8_t(ResolveInt(values.srcBlend, first, second, 0, 10));
        target.dstBlend = uint8_t(ResolveInt(values.destBlend, first, second, 0, 10));
        target.srcBlendAlpha = uint8_t(ResolveInt(values.srcBlendAlpha, first, second, 0, 10));
        target.dstBlendAlpha = uint8_t(ResolveInt(values.destBlendAlpha, first, second, 0, 10));
        target.blendOp = uint8_t(ResolveInt(values.blendOp, first, second, 0, 35));
        target.blendOpAlpha = uint8_t(ResolveInt(values.blendOpAlpha, first, second, 0, 35));
        target.writeMask = uint8_t(ResolveInt(values.colMask, first, second, 0, 15));
    }
    blend.separateMRTBlend = separateBlend;
    blend.alphaToMask = ResolveValue(alphaToMask, first, second) != 0.0f;

    GfxDepthState depth;
    depth.depthWrite = ResolveValue(zWrite, first, second) != 0.0f;
    depth.depthFunc = uint8_t(ResolveInt(zTest, first, second, 0, 8));

    GfxRasterState raster;
    // Resolved before the stencil part, which needs the cull mode to choose its faces. The limits
    // leave 0, 1 and 2 as possible modes.
    raster.cullMode = ResolveInt(culling, first, second, 0, 2);
    raster.depthBias = TruncateToInt(ResolveValue(offsetUnits, first, second));
    raster.slopeScaledDepthBias = ResolveValue(offsetFactor, first, second);
    raster.depthClip = ResolveInt(zClip, first, second, 0, 1) != 0;

    GfxStencilState stencil;
    // The mask keeps the low 8 bits and does not clamp: 255 stays 255, 256 becomes 0 and -1
    // becomes 255.
    stencil.readMask = uint8_t(TruncateToInt(ResolveValue(stencilReadMask, first, second)) & 0xFF);
    stencil.writeMask = uint8_t(TruncateToInt(ResolveValue(stencilWriteMask, first, second)) & 0xFF);
    const RuntimeStencilValues* front = &stencilOpFront;
    const RuntimeStencilValues* back = &stencilOpBack;
    // A two-sided block that is not at rest replaces the front or back block, or both, depending
    // on the cull mode. At rest, the separate blocks stay in use.
    if (!IsAtRest(stencilOp))
    {
        // The faces the cull mode keeps use the two-sided operations.
        if (raster.cullMode == 0)
            front = back = &stencilOp;
        else if (raster.cullMode == 1)
            back = &stencilOp;
        else
            front = &stencilOp;
    }
    StencilFace face;
    // A face at rest writes nothing, so with both at rest the stencil state keeps its defaults.
    // One active face is enough to enable the test.
    if (ResolveStencilFace(*front, first, second, face))
    {
        stencil.stencilEnable = true;
        stencil.stencilFuncFront = face.comp;
        stencil.stencilPassOpFront = face.pass;
        stencil.stencilFailOpFront = face.fail;
        stencil.stencilZFailOpFront = face.zFail;
    }
    face = StencilFace();
    if (ResolveStencilFace(*back, first, second, face))
    {
        stencil.stencilEnable = true;
        stencil.stencilFuncBack = face.comp;
        stencil.stencilPassOpBack = face.pass;
        stencil.stencilFailOpBack = face.fail;
        stencil.stencilZFailOpBack = face.zFail;
    }

    record.blend = device.CreateBlendState(blend);
    record.depth = device.CreateDepthState(depth);
    record.raster = device.CreateRasterState(raster);
    record.stencil = device.CreateStencilState(stencil);
}

// Resolves the state for a key ahead of the draw and returns true when a record was added. A
// missing device or a key already present gives false.
bool RuntimePassState::CreateStateRecord(int key, const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return false;
    {
        // The first search is cheap and spares the device calls for a known key. They run without
        // the lock, so the key is searched again below, in case another thread added it meanwhile.
        SpinLock::ReadAutoLock lock(m_RecordLock);
        for (const RuntimeStateRecord& record : m_Records)
        {
            if (record.key == key)
                return false;
        }
    }
    RuntimeStateRecord record;
    record.key = key;
    ResolveRenderState(*device, first, second, record);
    SpinLock::AutoLock lock(m_RecordLock);
    for (const RuntimeStateRecord& existing : m_Records)
    {
        if (existing.key == key)
            return false;
    }
    m_Records.push_back(record);
    return true;
}

// A key that is not listed is answered with the first record; false means there are no records at
// all. The record is copied out under the lock, because a later push_back may move the list.
bool RuntimePassState::FindStateRecord(int key, RuntimeStateRecord& record) const
{
    SpinLock::ReadAutoLock lock(m_RecordLock);
    if (m_Records.empty())
        return false;
    record = m_Records[0];
    for (const RuntimeStateRecord& candidate : m_Records)
    {
        if (candidate.key == key)
        {
            record = candidate;
            break;
        }
    }
    return true;
}

int RuntimePassState::GetStateRecordCount() const
{
    SpinLock::ReadAutoLock lock(m_RecordLock);
    return int(m_Records.size());
}

// --- application -------------------------------------------------------------------------

uint32_t RuntimePass::Apply(int stateKey, const ShaderPropertySheet* material, const ShaderPassContext& context, ShaderPassContext* writable,
                            const Shader* shader, RuntimeSubProgram* out[kRuntimeStageCount], const RuntimeStateOverride* override, GrabPassMap* grabs)
{
    // Applies the pass for one draw: programs first, then render state. The order inside matters,
    // since the variants must be chosen before the programs and the channel mask can be read from
    // them.
    GfxDevice& device = GetGfxDevice();
    device.CountSetPassCall();
    if (m_Kind != kRuntimePassNormal)
    {
        // A grab needs a context it may write to, so without one nothing is grabbed. Other kinds
        // that are not normal just clear out.
        GrabPassApplyFunction grab = m_Kind == kRuntimePassGrab && writable != nullptr ? GetGrabPassApplyFunction() : nullptr;
        if (grab != nullptr)
            grab(m_GrabTextureName, *writable, grabs);
        if (out != nullptr)
        {
            for (int stage = 0; stage < kRuntimeStageCount; ++stage)
                out[stage] = nullptr;
        }
        return kNoChannelMask;
    }

    RuntimeSubProgram* chosen[kRuntimeStageCount];
    // The error programs do not stop the draw: with kSelectUseErrorPrograms they are in chosen and
    // are applied like ordinary ones. A skipped draw returns before the device gets programs or
    // states.
    if (m_State.SelectSubPrograms(shader, context.keywords, chosen) == kSelectSkipDraw)
        return kNoChannelMask;
    if (out != nullptr)
    {
        for (int stage = 0; stage < kRuntimeStageCount; ++stage)
            out[stage] = chosen[stage];
    }

    GfxShaderProgramSet programs;
    for (int stage = 0; stage < kRuntimeStageCount; ++stage)
    {
        if (chosen[stage] == nullptr)
            continue;
        programs.programs[stage] = chosen[stage]->GetGpuProgram();
        // A pointer into the variant and not a copy, so the variant has to stay alive while the
        // device uses the set.
        programs.params[stage] = &chosen[stage]->info.params;
    }
    const ShaderPropertySheet* contextSheet = &context.properties;
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
        threadable->SetShadersThreadable(programs, material, contextSheet);
    else
        device.SetShadersMainThread(programs, material, contextSheet);

    const RuntimeSubProgram* vertex = chosen[kRuntimeStageVertex];
    const uint32_t channels = vertex != nullptr ? uint32_t(vertex->channelMask.load(std::memory_order_relaxed)) : kNoChannelMask;

    RuntimeStateRecord record;
    // A dynamic pass resolves its state at each call. Other passes use the prepared records and
    // resolve on the spot just when none has been made.
    if (m_State.dynamic || !m_State.FindStateRecord(stateKey, record))
        m_State.ResolveRenderState(device, material, contextSheet, record);
    // The reference value is not part of a record, so it is read from the sheets at each draw even
    // when the states come from one.
    int stencilRef = TruncateToInt(ResolveValue(m_State.stencilRef, material, contextSheet));
    if (override != nullptr)
    {
        // Bits of the override: 1 blend, 2 raster, 4 depth, 8 stencil with its reference. A mask
        // of 9 replaces blend and stencil and leaves raster and depth.
        if (override->mask & 1u)
            record.blend = override->blend;
        if (override->mask & 4u)
            record.depth = override->depth;
        if (override->mask & 2u)
            record.raster = override->raster;
        if (override->mask & 8u)
        {
            record.stencil = override->stencil;
            stencilRef = override->stencilRef;
        }
    }
    device.SetBlendState(record.blend);
    device.SetDepthState(record.depth);
    device.SetRasterState(record.raster);
    // With stencil off in the context, the record's stencil state is not set, but the device still
    // receives the reference bits.
    if (context.stencilEnabled)
        device.SetStencilState(record.stencil, stencilRef);
    else
        device.SetStencilRefBits(uint32_t(stencilRef));
    return channels;
}

// Prepares a record under one key in each normal pass of each subshader. The key should come from
// ComputeStateKey with the same two sheets, or a draw would find states resolved from other
// values.
void RuntimeShader::CreateStateRecords(int key, const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    for (RuntimeSubShader* subShader : m_SubShaders)
    {
        for (RuntimePass* pass : subShader->m_Passes)
        {
            if (pass->GetKind() == kRuntimePassNormal)
                pass->m_State.CreateStateRecord(key, first, second);
        }
    }
}

// Hashes the values of the properties that the render state reads, in the order of the name list.
// Without such properties the key is 0, whatever the sheets hold.
int RuntimeShader::ComputeStateKey(const ShaderPropertySheet* first, const ShaderPropertySheet* second) const
{
    if (m_StatePropertyNames.empty())
        return 0;
    std::vector<uint32_t> values;
    values.reserve(m_StatePropertyNames.size());
    for (int32_t name : m_StatePropertyNames)
    {
        const ShaderPropertyValueRef found = LookupFloatProperty(first, second, name);
        // A property found in neither sheet hashes like 0.0, in line with ResolveValue. The raw
        // bits are compared, so 0.0 and -0.0 give different keys.
        uint32_t bits = 0;
        if (found.value != nullptr)
            std::memcpy(&bits, found.value, sizeof(bits));
        values.push_back(bits);
    }
    return int(ComputeXXHash32(values.data(), values.size() * sizeof(uint32_t), kStateKeySeed));
}

// Hashes the pass, the keywords and the parameter values that the best variants would take from
// the sheet. The variants are found without the usability test or the cache, so the call excludes
// nothing and creates no programs.
uint32_t RuntimePass::ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet& sheet) const
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // The address of the pass goes in, so two passes with equal values normally differ. It also
    // means the hash has no meaning in another run of the program.
    const RuntimePass* identity = this;
    const uint8_t* identityBytes = reinterpret_cast<const uint8_t*>(&identity);
    buffer.insert(buffer.end(), identityBytes, identityBytes + sizeof(identity));
    const uint8_t* keywordBytes = reinterpret_cast<const uint8_t*>(keywords.words);
    buffer.insert(buffer.end(), keywordBytes, keywordBytes + sizeof(keywords.words));
    const PropertySheetGpuValues values(&sheet);
    for (int stage = 0; stage < kRuntimeStageCount; ++stage)
    {
        const RuntimeProgram* program = m_State.programs[stage];
        const int index = program != nullptr ? program->FindBestSubProgram(keywords) : -1;
        // A stage without a program or a matching variant adds nothing to the buffer.
        if (index >= 0)
            program->GetSubProgram(index).info.params.WriteAllValues(&values, nullptr, nullptr, buffer);
    }
    return ComputeXXHash32(buffer.data(), buffer.size(), kStateKeySeed);
}
