/*
 * Turns loaded shader descriptions into runtime state that drawing can query: programs with their
 * variants, passes, subshaders and the shader that owns them. Programs and passes are reference
 * counted and can be shared, while a subshader belongs to one shader. ResolveDependencies drops
 * unsupported subshaders and collects the properties that render states depend on; PostLoad then
 * derives flags and queues and picks the active subshader and one per render path. PostLoad stores
 * indices into the subshader list, so it has to run after anything that adds or removes
 * subshaders.
 */
#include "Runtime/Shaders/Asset/RuntimeShader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Keyword indices of the shadow variants.
constexpr int kShadowKeywordFirst = 5;
// Inclusive: HasShadowVariants tests indices 5, 6 and 7.
constexpr int kShadowKeywordLast = 7;
// Render paths using the legacy lighting paths (vertex, forward, deferred lighting).
constexpr int32_t kLegacyLightingPathMask = 13;

// Compared with the render pipeline tag in PostLoad. Changing the name does not reselect anything
// by itself; a shader notices it the next time PostLoad runs.
core::string s_RenderPipelineName;

// An ASCII-uppercased copy; other bytes stay as they are.
core::string UpperCopy(const char* text)
{
    core::string result(text);
    for (char& c : result)
    {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return result;
}

// A missing tag gives a default ShaderTagID, which callers recognise by an id of 0. Code that must
// tell a present tag from an absent one, whatever its value, uses HasTag.
ShaderTagID FindTag(const SerializedTagMap& tags, ShaderTagID name)
{
    const auto found = tags.m_Tags.find(name);
    return found != tags.m_Tags.end() ? found->second : ShaderTagID();
}

bool HasTag(const SerializedTagMap& tags, int name)
{
    return tags.m_Tags.count(ShaderTagID{name}) != 0;
}

bool TagIs(const SerializedTagMap& tags, int name, int value)
{
    return FindTag(tags, ShaderTagID{name}).id == value;
}

// The light mode a pass counts under: its tag's value, "SRPDEFAULTUNLIT" without one.
ShaderTagID LightModeOf(const RuntimePass& pass)
{
    const ShaderTagID mode = FindTag(pass.m_Tags, ShaderTagID{kShaderTagLightMode});
    return mode.id != 0 ? mode : ShaderTag::GetPassTypeTag(14);
}

// The list must already be sorted, as the position comes from a binary search. Adding 5 to {3, 9}
// finds 9 and inserts before it; adding 9 changes nothing and returns false.
bool AddSortedUnique(dynamic_array<int32_t>& list, int32_t value)
{
    auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at != list.end() && *at == value)
        return false;
    list.insert(at, value);
    return true;
}

void LogShaderError(const char* text, int32_t instanceID)
{
    ErrorStringObject(text, instanceID);
}

// Every value of a pass state that can be bound to a property, in the order the state
// property analysis visits them.
template<typename Visit>
void ForEachStateValue(RuntimePassState& state, Visit&& visit)
{
    // Without separate blending only target 0 is visited, so properties bound to the other seven
    // have no effect on the analysis.
    const int targets = state.separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        RuntimeBlendTargetValues& rt = state.rtBlend[i];
        for (RuntimeStateValue* value : {&rt.srcBlend, &rt.destBlend, &rt.srcBlendAlpha, &rt.destBlendAlpha, &rt.colMask, &rt.blendOp, &rt.blendOpAlpha})
            visit(*value);
    }
    visit(state.alphaToMask);
    for (RuntimeStateValue* value : {&state.zWrite, &state.zTest, &state.culling, &state.offsetUnits, &state.offsetFactor, &state.zClip, &state.stencilReadMask,
                                     &state.stencilWriteMask})
        visit(*value);
    for (RuntimeStencilValues* block : {&state.stencilOp, &state.stencilOpFront, &state.stencilOpBack})
    {
        for (RuntimeStateValue* value : {&block->comp, &block->pass, &block->fail, &block->zFail})
            visit(*value);
    }
}

// The value -1 marks a fixed state value. The unsigned comparison also shuts out other negative
// IDs, which turn into large numbers, together with everything from 0x40000000 upwards.
bool IsDynamicPropertyID(int32_t name)
{
    return name != -1 && uint32_t(name) < 0x40000000u;
}

// Whether the device can run the blend operations of the pass state.
bool BlendSupported(const RuntimePassState& state)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (state.separateBlend && !caps.hasSeparateMRTBlend)
        return false;
    const int targets = state.separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        // Property-bound operations are resolved at draw time; only fixed ones are checked.
        const int op = state.rtBlend[i].blendOp.name == -1 ? int(state.rtBlend[i].blendOp.value) : 0;
        // A bound operation is treated as 0, which triggers none of the checks by itself. A fixed
        // value loses its fraction, so 3.9 is checked as 3.
        const int opA = state.rtBlend[i].blendOpAlpha.name == -1 ? int(state.rtBlend[i].blendOpAlpha.value) : 0;
        if ((op == 3 || op == 4 || opA == 3 || opA == 4) && !caps.hasBlendMinMax)
            return false;
        if (op >= 5 && op <= 20 && !caps.hasBlendLogicOps)
            return false;
        // Operations 21 to 35 need the same value for colour and alpha as well as device support.
        // Colour 25 with alpha 0 fails here; colour 0 with alpha 25 gets past this test and is
        // caught by the next one.
        if (op >= 21 && op <= 35 && (op != opA || !caps.hasAdvancedBlend))
            return false;
        if (opA >= 21 && opA <= 35 && opA != op)
            return false;
    }
    return true;
}
} // namespace

// A value bound to a property keeps its name and gets 0 as its number, so the serialized number
// cannot be mistaken for the real one before the property is resolved.
RuntimeStateValue ConvertStateValue(const SerializedShaderFloatValue& value)
{
    RuntimeStateValue result;
    result.name = value.name;
    result.value = value.name == -1 ? value.val : 0.0f;
    return result;
}

// Several pass types can share one path: types 4 and 5 both give path 2. Validate depends on this
// when it removes passes that belong together. Types outside the table give kRenderPathNone.
int RenderPathOfPassType(int passType)
{
    static const int8_t kRenderPaths[kPassTypeCount] = {6, 0, 1, 1, 2, 2, 3, 3, 6, 6, 4, 6, 5, 6, 6};
    return passType >= 0 && passType < kPassTypeCount ? int(kRenderPaths[passType]) : int(kRenderPathNone);
}

void SetGlobalRenderPipelineName(const char* name)
{
    s_RenderPipelineName = name != nullptr ? name : "";
}

const core::string& GetGlobalRenderPipelineName()
{
    return s_RenderPipelineName;
}

// Accepts a queue name in any case, alone or followed by a signed offset: "Geometry" gives 2000,
// "Geometry+10" gives 2010 and "Transparent-100" gives 2900. On failure it returns false and
// leaves queue untouched, so callers can keep their default.
bool ParseRenderQueue(const char* value, int& queue)
{
    static const struct
    {
        const char* name;
        int queue;
    } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    const size_t valueLength = std::strlen(value);
    for (const auto& entry : kQueues)
    {
        const size_t length = std::strlen(entry.name);
        if (!BeginsWithCaseInsensitive(core::string_ref(value, valueLength), entry.name))
            continue;
        if (valueLength == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* rest = value + length;
        char* end = nullptr;
        // A successful strtol does not reset errno, so a stale error from earlier code would make
        // a good offset look out of range.
        errno = 0;
        const long offset = std::strtol(rest, &end, 10);
        // The first condition demands at least one digit after the name. Limiting the offset to
        // half the int range leaves ample room for adding a base of up to 4000 without overflow.
        if (end != rest && errno == 0 && offset >= INT_MIN / 2 && offset <= INT_MAX / 2)
        {
            queue = entry.queue + int(offset);
            return true;
        }
    }
    return false;
}

// --- programs ------------------------------------------------------------------------

RuntimeProgram::RuntimeProgram(int expectedCount, int stage) : m_Stage(stage)
{
    // A negative count is treated as 0; cast directly to size_t it would ask for an enormous
    // reservation.
    m_SubPrograms.reserve(size_t(std::max(expectedCount, 0)));
    m_VariantKeywords.reserve(size_t(std::max(expectedCount, 0)));
}

// The program owns both lists. Subprograms in m_Retired are freed together with the live ones, so
// a subprogram must sit in just one of the two.
RuntimeProgram::~RuntimeProgram()
{
    for (RuntimeSubProgram* subProgram : m_SubPrograms)
        delete subProgram;
    for (RuntimeSubProgram* subProgram : m_Retired)
        delete subProgram;
}

void RuntimeProgram::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes the writes of other holders visible to the thread that
    // deletes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Takes ownership in every case. A refused subprogram is deleted before the method returns, so
// callers must not use the pointer afterwards unless they know it was accepted.
void RuntimeProgram::AddSubProgram(RuntimeSubProgram* subProgram)
{
    // Set even if the variant is refused below. SetProgram tests this flag and the variant count
    // separately, so a program can have had variants and still be left with none.
    m_HasVariants = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    // A subprogram without a GPU program is accepted because the device has not judged it yet.
    // With the null renderer running, support is not a criterion at all.
    if (gpuProgram == nullptr || gpuProgram->IsSupported() || IsNullRendererRunning())
    {
        m_SubPrograms.push_back(subProgram);
        // Grows in step with m_SubPrograms, so that the same index names a variant and its
        // keywords.
        m_VariantKeywords.push_back(subProgram->keywords);
        return;
    }
    // The keywords live inside the subprogram, so they have to be recorded before it is deleted.
    Exclude(subProgram->keywords);
    delete subProgram;
}

bool RuntimeProgram::HasShadowVariants() const
{
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
    {
        for (int k = kShadowKeywordFirst; k <= kShadowKeywordLast; ++k)
        {
            if (keywords.IsEnabled(k))
                return true;
        }
    }
    return false;
}

// --- passes --------------------------------------------------------------------------

RuntimePassState::~RuntimePassState()
{
    // Drops this state's one reference for each stage. A program also held elsewhere lives on.
    for (RuntimeProgram*& program : programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

// Stores a program for a stage and takes a reference of its own, so the caller keeps and must
// still release its own. An invalid stage or a null program is ignored without marking the pass as
// broken.
void RuntimePassState::SetProgram(int stage, RuntimeProgram* program)
{
    if (stage < 0 || stage >= kRuntimeStageCount || program == nullptr)
        return;
    // An unusable program is not stored. The stage keeps what it had, and the broken flag makes
    // IsSupported reject the pass.
    if (!program->HasVariants() || program->GetSubProgramCount() == 0)
    {
        broken = true;
        return;
    }
    {
        // The copy is made before the lock is taken, so excludedLock covers just the merge into
        // this pass's list.
        const dynamic_array<ShaderKeywordSet> excluded = program->CopyExcludedKeywords();
        SpinLock::AutoLock lock(excludedLock);
        for (const ShaderKeywordSet& set : excluded)
            AddUniqueKeywordSet(excludedKeywords, set);
    }
    // Retaining comes before releasing the old program. If the same program were set again while
    // this state held its last reference, the opposite order would delete it first.
    program->Retain();
    if (programs[stage] != nullptr)
        programs[stage]->Release();
    programs[stage] = program;
    // Accumulates over the stages: a shadow variant in one of them is enough, and a later program
    // without any does not clear it.
    hasShadowVariants = hasShadowVariants || program->HasShadowVariants();
}

// Subshaders share passes through CopyPassesNamed and CopyFrom, so the last one to let go deletes
// the pass.
void RuntimePass::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

ShaderTagID RuntimePass::GetTag(ShaderTagID name) const
{
    return FindTag(m_Tags, name);
}

void RuntimePass::AddPropertyDependency(int32_t name)
{
    AddSortedUnique(m_PropertyDependencies, name);
}

void RuntimePass::ComputeTypeAndFlags()
{
    m_State.passType = GetPassTypeFromTags(kPassTypeAlways, m_Tags);
    // Starting from 0 allows repeated calls, which happen when a pass shared by several subshaders
    // is validated in each.
    m_PassFlags = 0;
    const ShaderTagID options = FindTag(m_Tags, ShaderTagID{kShaderTagRequireOptions});
    // A substring search on an uppercased copy, so the tag may list several options and use any
    // case.
    if (options.id != 0 && UpperCopy(ShaderTag::GetTagName(options).c_str()).find("SOFTVEGETATION") != core::string::npos)
        m_PassFlags |= kPassFlagSoftVegetation;
    const ShaderTagID flags = FindTag(m_Tags, ShaderTagID{kShaderTagPassFlags});
    if (flags.id != 0 && UpperCopy(ShaderTag::GetTagName(flags).c_str()).find("ONLYDIRECTIONAL") != core::string::npos)
        m_PassFlags |= kPassFlagOnlyDirectional;
}

// Decides whether a pass can stay in its subshader. A use pass that is still in the list counts as
// unsupported, and a grab pass needs only render textures, since it has no programs to check.
bool RuntimePass::IsSupported(const char* shaderName) const
{
    if (m_Kind == kRuntimePassUse)
        return false;
    if (m_Kind == kRuntimePassGrab)
        return GetGraphicsCaps().renderTextureSupport > 0;
    // SetProgram leaves the stage null when it marks a pass as broken, so a program with no usable
    // variant can be reported here as a missing shader.
    if (m_State.programs[kRuntimeStageVertex] == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName, m_Name.c_str());
        return false;
    }
    if (m_State.programs[kRuntimeStageFragment] == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName, m_Name.c_str());
        return false;
    }
    return !m_State.broken && BlendSupported(m_State);
}

// --- subshaders ----------------------------------------------------------------------

RuntimeSubShader::~RuntimeSubShader()
{
    // Released rather than deleted, because another subshader may hold the same pass.
    for (RuntimePass* pass : m_Passes)
        pass->Release();
}

// Takes over the caller's reference without retaining. The methods below that share an existing
// pass must call Retain themselves, as the destructor releases each entry once.
void RuntimeSubShader::AddPass(RuntimePass* pass)
{
    m_Passes.push_back(pass);
}

// Looks only in the first subshader of the given shader and ignores case in the name. It shares
// each matching pass rather than duplicating it, and returns 0 when nothing matches, so the caller
// can report that.
int RuntimeSubShader::CopyPassesNamed(const RuntimeShader& shader, const char* passName)
{
    if (shader.GetSubShaderCount() == 0)
        return 0;
    const RuntimeSubShader& source = shader.GetSubShader(0);
    int copied = 0;
    for (RuntimePass* pass : source.m_Passes)
    {
        if (StrICmp(pass->m_Name.c_str(), passName) != 0)
            continue;
        pass->Retain();
        m_Passes.push_back(pass);
        ++copied;
    }
    return copied;
}

// Shares the other subshader's passes and copies its tags and limits. Values that Analyze derives
// are reset below instead, so the copy needs its own Analyze before they mean anything.
void RuntimeSubShader::CopyFrom(const RuntimeSubShader& other)
{
    for (RuntimePass* pass : other.m_Passes)
    {
        pass->Retain();
        m_Passes.push_back(pass);
    }
    // The table and the shadow caster index hold positions in the other pass list. They fit here
    // only if this subshader was empty before, as it is in ApplyFallback.
    m_LightModeTable = other.m_LightModeTable;
    m_Tags = other.m_Tags;
    m_LOD = other.m_LOD;
    m_CastsShadows = other.m_CastsShadows;
    m_FirstShadowCasterPass = other.m_FirstShadowCasterPass;
    m_PerDrawStatus = other.m_PerDrawStatus;
    m_PerDrawLayout = other.m_PerDrawLayout;
    m_RenderPathMask = 0;
    m_HasForwardAddPass = m_ForwardBaseOnlyDirectional = m_ForwardAddNeedsShadows = m_UsesLegacyLightingPaths = false;
    m_Queue = -1;
}

void RuntimeSubShader::BuildLightModePassTable()
{
    int largest = 0;
    for (const RuntimePass* pass : m_Passes)
        largest = std::max(largest, LightModeOf(*pass).id);
    // The slot for a light mode is its id minus 1, because id 0 means no tag. Slots without a pass
    // hold -1.
    m_LightModeTable.assign(size_t(largest), int16_t(-1));
    // Walking backwards lets the first pass win. If passes 0 and 2 share id 4, slot 3 receives 2
    // and is then overwritten with 0.
    for (int i = GetPassCount() - 1; i >= 0; --i)
    {
        const int id = LightModeOf(*m_Passes[size_t(i)]).id;
        if (id >= 1)
            m_LightModeTable[size_t(id - 1)] = int16_t(i);
    }
}

// Compares the tag as stored, so a pass without a light mode is not found under the default mode
// that the table files it under. Returns -1 if no pass matches.
int RuntimeSubShader::FindFirstPassWithLightMode(ShaderTagID lightMode) const
{
    for (int i = 0; i < GetPassCount(); ++i)
    {
        if (FindTag(m_Passes[size_t(i)]->m_Tags, ShaderTagID{kShaderTagLightMode}) == lightMode)
            return i;
    }
    return -1;
}

// Later passes move down by one, so a loop that removes must stay on the same index. The pass may
// be deleted here, and references to it must not be used afterwards.
void RuntimeSubShader::RemovePassAt(int index)
{
    m_Passes[size_t(index)]->Release();
    m_Passes.erase(m_Passes.begin() + index);
}

// Removes passes the device cannot run, along with those that depend on them, and returns false if
// the subshader as a whole is unusable. The caller must then drop it, since a false result can
// leave it partly processed.
bool RuntimeSubShader::Validate(const char* shaderName)
{
    if (!m_Passes.empty())
    {
        uint32_t removedTypes = 0;
        uint32_t removedPaths = 0;
        bool removed = false;
        for (int i = 0; i < GetPassCount();)
        {
            RuntimePass& pass = *m_Passes[size_t(i)];
            // The type has to be known before the support check, because the removal logic below
            // records it.
            pass.ComputeTypeAndFlags();
            if (pass.IsSupported(shaderName))
            {
                ++i;
                continue;
            }
            const ShaderTagID mode = pass.GetTag(ShaderTagID{kShaderTagLightMode});
            // A pass without a light mode, or with one of the vertex modes, is essential: losing
            // it fails the whole subshader instead of removing a single pass.
            if (mode.id == 0 || mode.id == kShaderTagVertex || mode.id == kShaderTagVertexLM || mode.id == kShaderTagVertexLMRGBM)
                return false;
            const int type = pass.GetPassType();
            removedTypes |= 1u << type;
            const int path = RenderPathOfPassType(type);
            if (path != kRenderPathNone)
                removedPaths |= 1u << path;
            RemovePassAt(i);
            removed = true;
        }
        if (removed)
        {
            // A second sweep removes passes that share a type or render path with a removed one,
            // so that no path is left with half its passes. If a type 5 pass was removed, path 2
            // is marked and a type 4 pass goes as well.
            for (int i = 0; i < GetPassCount();)
            {
                const int type = m_Passes[size_t(i)]->GetPassType();
                const int path = RenderPathOfPassType(type);
                if ((removedTypes >> type) & 1u || (path != kRenderPathNone && ((removedPaths >> path) & 1u)))
                    RemovePassAt(i);
                else
                    ++i;
            }
            // Removals shifted the pass positions, so the table and the shadow caster index taken
            // from it must be built again.
            BuildLightModePassTable();
            const int caster = kShaderTagShadowCaster;
            m_FirstShadowCasterPass = caster >= 1 && caster <= int(m_LightModeTable.size()) ? m_LightModeTable[size_t(caster - 1)] : -1;
        }
    }
    if (GetPassCount() >= 2)
        return true;
    if (GetPassCount() == 1)
    {
        // A lone grab pass draws nothing, so it is removed and the subshader is reported as
        // unsupported. An empty subshader reaches the same warning directly.
        if (m_Passes[0]->GetKind() != kRuntimePassGrab)
            return true;
        RemovePassAt(0);
    }
    PrintConsole("WARNING: Shader ");
    PrintConsole("Unsupported: '%s' - All passes removed\n", shaderName);
    return false;
}

void RuntimeSubShader::Analyze(const char* shaderName, int32_t instanceID)
{
    m_RenderPathMask = 0;
    m_ForwardAddNeedsShadows = false;
    m_UsesLegacyLightingPaths = false;
    bool hasAlways = false;
    for (const RuntimePass* pass : m_Passes)
    {
        const int type = pass->GetPassType();
        const int path = RenderPathOfPassType(type);
        if (path != kRenderPathNone)
            m_RenderPathMask |= 1 << path;
        // The mask 13 is binary 1101 and covers paths 0, 2 and 3. Path 1 alone does not set the
        // flag.
        m_UsesLegacyLightingPaths = m_UsesLegacyLightingPaths || (m_RenderPathMask & kLegacyLightingPathMask) != 0;
        if (type == kPassTypeAlways)
            hasAlways = true;
        else if (type == kPassTypeForwardBase && (pass->m_PassFlags & kPassFlagOnlyDirectional) != 0)
            m_ForwardBaseOnlyDirectional = true;
        else if (type == kPassTypeForwardAdd)
        {
            m_HasForwardAddPass = true;
            // Either actual shadow variants or the mere presence of the shadow support tag is
            // enough; the tag's value is not looked at.
            m_ForwardAddNeedsShadows = m_ForwardAddNeedsShadows || pass->m_State.hasShadowVariants || HasTag(pass->m_Tags, kShaderTagShadowSupport);
        }
    }
    // Passes that always draw have no path of their own, so a subshader with nothing else is
    // entered under paths 0 and 2 (mask 5). The legacy flag was settled inside the loop and is not
    // affected.
    if (m_RenderPathMask == 0 && hasAlways)
        m_RenderPathMask = 5;
    m_FirstShadowCasterPass = FindFirstPassWithLightMode(ShaderTagID{kShaderTagShadowCaster});
    if (TagIs(m_Tags, kShaderTagForceNoShadowCasting, kShaderTagTrue))
        m_CastsShadows = false;
    // The value -1 means no queue of its own, and GetSubShaderQueue then falls back to the
    // shader's. An unreadable queue name is logged and has the same result.
    m_Queue = -1;
    const ShaderTagID queue = FindTag(m_Tags, ShaderTagID{kShaderTagQueue});
    if (queue.id != 0)
    {
        const core::string text = ShaderTag::GetTagName(queue);
        int value = 0;
        if (ParseRenderQueue(text.c_str(), value))
            m_Queue = value;
        else
            LogShaderError(FormatString("Shader %s uses undefined Queue: '%s'", shaderName, text.c_str()).c_str(), instanceID);
    }
}

// --- shader --------------------------------------------------------------------------

RuntimeShader::RuntimeShader() : m_DefaultProperties(NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader))
{
    m_DefaultProperties->SetFlag(1);
}

// Subshaders that failed validation have moved to a separate list, so both lists are freed and no
// subshader appears in both.
RuntimeShader::~RuntimeShader()
{
    m_DefaultProperties->Release();
    FreeRemovedSubShaders();
    for (RuntimeSubShader* subShader : m_SubShaders)
        delete subShader;
}

void RuntimeShader::FreeRemovedSubShaders()
{
    for (RuntimeSubShader* subShader : m_RemovedSubShaders)
        delete subShader;
    // Clearing the list makes a second call harmless; the destructor calls this again after
    // ResolveDependencies has.
    m_RemovedSubShaders.clear();
}

namespace
{
Shader* LookUpShader(const char* name, dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly)
{
    Shader* shader = FindShaderForUsePass(name, dependencies, searchListOnly);
    // The shader found may not have its runtime form yet. Creating it here lets ApplyFallback go
    // straight on to read its subshaders.
    if (shader != nullptr)
        shader->EnsureRuntimeShader();
    return shader;
}
} // namespace

// Appends copies of the fallback's subshaders behind the shader's own. PostLoad searches from the
// front, so the shader's own subshaders are preferred as long as they are eligible. A fallback
// that is missing or unusable is reported and leaves the list as it was.
void RuntimeShader::ApplyFallback(dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = LookUpShader(m_FallbackName.c_str(), dependencies, searchListOnly);
    if (fallback == nullptr)
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    const RuntimeShader* source = fallback->GetRuntimeShader();
    // A shader naming itself must be stopped here, since the loop below would append to the very
    // list it walks.
    if (source == nullptr || source == this)
    {
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    for (const RuntimeSubShader* subShader : source->m_SubShaders)
    {
        RuntimeSubShader* copy = new RuntimeSubShader();
        copy->CopyFrom(*subShader);
        copy->m_FromFallback = true;
        m_SubShaders.push_back(copy);
    }
}

void RuntimeShader::ResolveDependencies(dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly)
{
    for (const auto& dependency : m_Dependencies)
    {
        // A missing dependency is only reported. Loading goes on, because FindDependency returns
        // names and does not need the shader.
        if (LookUpShader(dependency.second.c_str(), dependencies, searchListOnly) == nullptr)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", m_Name.c_str(), dependency.first.c_str(), dependency.second.c_str());
    }
    // Validation comes before the property analysis, so removed passes do not contribute names to
    // m_StatePropertyNames.
    ValidateSubShaders();
    FreeRemovedSubShaders();
    for (RuntimeSubShader* subShader : m_SubShaders)
    {
        for (RuntimePass* pass : subShader->m_Passes)
            AnalyzeStateProperties(pass->m_State);
    }
}

void RuntimeShader::AnalyzeStateProperties(RuntimePassState& state)
{
    // The pass's own results are rebuilt from scratch, while m_StatePropertyNames at the end
    // gathers the names of all passes without duplicates.
    state.dependentNames.clear();
    state.dynamic = false;
    ForEachStateValue(state, [&](const RuntimeStateValue& value) {
        if (!IsDynamicPropertyID(value.name))
            return;
        if (std::find(state.dependentNames.begin(), state.dependentNames.end(), value.name) == state.dependentNames.end())
            state.dependentNames.push_back(value.name);
        // Without a default in this shader the value cannot be known from its own properties, so
        // the state is marked as dynamic.
        if (!m_DefaultProperties->HasProperty(value.name))
            state.dynamic = true;
    });
    for (int32_t name : state.dependentNames)
    {
        if (std::find(m_StatePropertyNames.begin(), m_StatePropertyNames.end(), name) == m_StatePropertyNames.end())
            m_StatePropertyNames.push_back(name);
    }
}

void RuntimeShader::ValidateSubShaders()
{
    // Runs backwards so that erasing an entry does not shift those still to be checked. Failed
    // subshaders are set aside and freed later by FreeRemovedSubShaders.
    for (int i = GetSubShaderCount() - 1; i >= 0; --i)
    {
        RuntimeSubShader* subShader = m_SubShaders[size_t(i)];
        if (subShader->Validate(m_Name.c_str()))
            continue;
        m_SubShaders.erase(m_SubShaders.begin() + i);
        m_RemovedSubShaders.push_back(subShader);
    }
}

void RuntimeShader::PostLoad(const Shader* shader)
{
    const char* shaderName = shader != nullptr ? shader->GetName() : "Unknown";
    const int32_t instanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    m_UsesLegacyLightingPaths = false;
    for (RuntimeSubShader* subShader : m_SubShaders)
    {
        subShader->Analyze(shaderName, instanceID);
        m_UsesLegacyLightingPaths = m_UsesLegacyLightingPaths || subShader->m_UsesLegacyLightingPaths;
    }

    // The shader's own limit wins over the global one; -1 means it has none.
    const int lodLimit = m_MaximumLOD != -1 ? m_MaximumLOD : Shader::GetGlobalMaximumLOD();
    m_ActiveSubShader = -1;
    auto eligible = [&](const RuntimeSubShader& subShader) {
        // With a limit of 200, a subshader of LOD 300 is passed over and one of LOD 200 is
        // accepted.
        if (subShader.GetPassCount() == 0 || subShader.m_LOD > lodLimit)
            return false;
        const ShaderTagID pipeline = FindTag(subShader.m_Tags, ShaderTagID{kShaderTagRenderPipeline});
        // A subshader without a pipeline tag fits any pipeline. With a tag, the name must match
        // exactly, including case.
        return pipeline.id == 0 || ShaderTag::GetTagName(pipeline) == s_RenderPipelineName;
    };
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_RenderPathSubShaders[path] = -1;
        for (int i = 0; i < GetSubShaderCount(); ++i)
        {
            const RuntimeSubShader& subShader = *m_SubShaders[size_t(i)];
            if (!eligible(subShader))
                continue;
            // The first eligible subshader becomes the active one, whichever path it supports.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if ((subShader.m_RenderPathMask >> path) & 1)
            {
                m_RenderPathSubShaders[path] = i;
                break;
            }
        }
        // A later path never picks a subshader after one an earlier path already chose.
        if (path >= 2 && m_RenderPathSubShaders[path] != -1)
        {
            for (int earlier = 0; earlier < path; ++earlier)
            {
                // If path 0 chose subshader 0 and path 2 found subshader 1, then 0 < 1 and path 2
                // goes back to -1. An equal index is allowed, so one subshader can serve several
                // paths.
                if (m_RenderPathSubShaders[earlier] != -1 && m_RenderPathSubShaders[earlier] < m_RenderPathSubShaders[path])
                {
                    m_RenderPathSubShaders[path] = -1;
                    break;
                }
            }
        }
    }
    // Falls back to 0 even for an empty list, so readers still have to check the index against the
    // subshader count.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;

    // Defaults are set before the early return, so a shader without subshaders still has a valid
    // queue and flags.
    m_RenderQueue = kDefaultRenderQueue;
    m_IgnoreProjector = false;
    m_BatchingMode = 0;
    if (m_SubShaders.empty())
        return;
    const RuntimeSubShader& active = *m_SubShaders[size_t(m_ActiveSubShader)];
    const ShaderTagID queue = FindTag(active.m_Tags, ShaderTagID{kShaderTagQueue});
    if (queue.id != 0)
    {
        const core::string text = ShaderTag::GetTagName(queue);
        int value = 0;
        if (ParseRenderQueue(text.c_str(), value))
            m_RenderQueue = value;
        else
            LogShaderError(FormatString("Shader %s uses undefined Queue: '%s'", shaderName, text.c_str()).c_str(), instanceID);
    }
    m_IgnoreProjector = TagIs(active.m_Tags, kShaderTagIgnoreProjector, kShaderTagTrue);
    const ShaderTagID batching = FindTag(active.m_Tags, ShaderTagID{kShaderTagDisableBatching});
    m_BatchingMode = batching.id == kShaderTagTrue ? 1u : batching.id == kShaderTagLodFading ? 2u : 0u;
}

// With activeOnly just the active subshader is asked, and an index out of range gives an empty
// tag. Otherwise the first subshader that has the tag answers, which need not be the active one.
ShaderTagID RuntimeShader::GetTag(ShaderTagID name, bool activeOnly) const
{
    if (activeOnly)
        return m_ActiveSubShader >= 0 && m_ActiveSubShader < GetSubShaderCount() ? FindTag(m_SubShaders[size_t(m_ActiveSubShader)]->m_Tags, name) : ShaderTagID();
    for (const RuntimeSubShader* subShader : m_SubShaders)
    {
        const ShaderTagID value = FindTag(subShader->m_Tags, name);
        if (value.id != 0)
            return value;
    }
    return ShaderTagID();
}

// An index out of range and a subshader without its own queue both give the shader's queue, so the
// caller gets a usable value either way.
int RuntimeShader::GetSubShaderQueue(int index) const
{
    if (index < 0 || index >= GetSubShaderCount())
        return m_RenderQueue;
    const int queue = m_SubShaders[size_t(index)]->m_Queue;
    return queue != -1 ? queue : m_RenderQueue;
}

// The name must match exactly. The pointer returned belongs to m_Dependencies and is valid only
// while that entry is unchanged; null means there is no such dependency.
const char* RuntimeShader::FindDependency(const char* name) const
{
    for (const auto& dependency : m_Dependencies)
    {
        if (dependency.first == name)
            return dependency.second.c_str();
    }
    return nullptr;
}

// Having no device at all counts as the null renderer, so AddSubProgram keeps each variant when
// nothing could judge it.
bool IsNullRendererRunning()
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    return device == nullptr || device->GetRenderer() == kGfxRendererNull;
}

// Takes no lock itself. A caller sharing the list between threads must hold one, as SetProgram
// does with excludedLock.
void AddUniqueKeywordSet(dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
    if (std::find(sets.begin(), sets.end(), set) == sets.end())
        sets.push_back(set);
}
