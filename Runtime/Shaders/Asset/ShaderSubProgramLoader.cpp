/*
 * Turns a serialized sub-program into a RuntimeSubProgram and later into a device program.
 * CreateSubProgramFromSerialized filters by tier, capabilities and type, reads the blob entry if
 * there is one, and ends in CreateFromRecord, which registers parameters and keeps the code.
 * CreateGpuProgram makes the device program on demand under one shared lock, publishes it through
 * an atomic pointer and frees the code. Property names go to the caller's list at load and to
 * ownerList at creation.
 */
#include "Runtime/Shaders/Asset/ShaderSubProgramLoader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Marks a record that carries its code and parameters itself instead of pointing into the blob.
constexpr uint32_t kNoBlobEntry = 0xFFFFFFFFu;
// Old data numbered vertex inputs from this attribute on.
constexpr int kOldFirstVertexAttribute = 13;
constexpr int kConstantBufferKindInstancing = 1;
// Parameter flag of values declared as matrices.
constexpr int kMatrixFlag = 1;

// Asks the real device first and the current one second; with neither, the answer is the null
// renderer, so loading works without graphics.
int RunningRenderer()
{
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

const char* ShaderNameOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetName() : "<unknown shader>";
}

int32_t InstanceIDOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

bool IsOldVertexInputType(int type)
{
    return type == 23 || type == 24 || type == 25;
}

// Old data put the vertex inputs at attribute 13 and up; the lowest bound attribute becomes 0.
void FixVertexInputs(const SerializedSubProgram& subProgram, int programType, GpuProgramCreateInfo& info)
{
    const dynamic_array<ShaderBindChannel>& channels = subProgram.m_Channels.m_Channels;
    if (!IsOldVertexInputType(programType) || channels.empty())
        return;
    // The base starts at 13 and only moves down. Targets 14 and 15 become 1 and 2; targets 10 and
    // 13 move the base to 10 and become 0 and 3.
    int minimum = kOldFirstVertexAttribute;
    for (const ShaderBindChannel& channel : channels)
    {
        if (channel.target < minimum)
        {
            WarningString(FormatString("Encountered vertex attr %d (expecting minimum to be %d). Assuming old AssetBundle and renumbering shader input bindings.",
                                       channel.target, kOldFirstVertexAttribute)
                              .c_str());
            minimum = channel.target;
        }
    }
    // Needs a second pass, because a later channel can still lower the base. Since the base is
    // never above a target, no attribute comes out negative.
    for (const ShaderBindChannel& channel : channels)
    {
        const int attribute = channel.target - minimum;
        // The source indexes info.vertexInputs, so values outside the array are dropped along with
        // the unbound -1.
        if (channel.source != -1 && attribute < 16 && channel.source >= 0 && channel.source < kGpuProgramVertexInputCount)
            info.vertexInputs[channel.source] = attribute;
    }
}

int ClassifyConstantBuffer(const ConstantBuffer& buffer, int size, int renderer, const Shader* shader)
{
    // Compares the first 15 characters only, so a name with any suffix after that prefix counts
    // too. It comes before the renderer test and so holds on every renderer.
    if (std::strncmp(buffer.m_Name.c_str(), "NuvroInstancing", 15) == 0)
        return kConstantBufferKindInstancing;
    // Only on these renderers can a buffer be a stereo one, judged by name and rounded size;
    // elsewhere it is ordinary.
    if (renderer == 2 || renderer == 13 || renderer == kGfxRendererMetal)
    {
        int32_t name = -1;
        FastPropertyName::Init(name, buffer.m_Name.c_str());
        return ClassifyStereoConstantBuffer(name, size, ShaderNameOf(shader), InstanceIDOf(shader));
    }
    return kConstantBufferKindOrdinary;
}

// The first binding with the name wins; -1 means that the buffer has no stored binding.
int FindBindIndex(const SerializedSubProgram& subProgram, const core::string& name)
{
    for (const BufferBinding& binding : subProgram.m_ConstantBufferBindings)
    {
        if (binding.m_Name == name)
            return binding.m_Index;
    }
    return -1;
}

void AddVector(GpuProgramParamSet& params, const VectorParameter& p, int buffer, int structure, GpuProgramParamSet::PropertyIdList& dependencies)
{
    params.AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, buffer, structure, &dependencies);
}

void AddMatrix(GpuProgramParamSet& params, const MatrixParameter& p, int buffer, int structure, GpuProgramParamSet::PropertyIdList& dependencies)
{
    params.AddMatrixParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount, 4, buffer, structure, kMatrixFlag, &dependencies);
}

// Registers every parameter; false (with the warning) when the device's limits refuse it.
bool RegisterParameters(const SerializedSubProgram& subProgram, GpuProgramParamSet& params, GpuProgramParamSet::PropertyIdList& dependencies,
                        const Shader* shader)
{
    // The two -1 arguments place a parameter outside any constant buffer and any structure.
    for (const VectorParameter& p : subProgram.m_VectorParams)
        AddVector(params, p, -1, -1, dependencies);
    for (const MatrixParameter& p : subProgram.m_MatrixParams)
        AddMatrix(params, p, -1, -1, dependencies);

    const int renderer = RunningRenderer();
    GfxDevice* device = GetUncheckedGfxDevice();
    for (const ConstantBuffer& buffer : subProgram.m_ConstantBuffers)
    {
        // Rounds up to a multiple of 16: 20 becomes 32, 16 stays 16. The sum is taken in 64 bits
        // so that adding 15 cannot overflow.
        const int size = int((int64_t(buffer.m_Size) + 15) & ~int64_t(15));
        const int kind = ClassifyConstantBuffer(buffer, size, renderer, shader);
        // The buffer has to be added before its members, which are registered under the returned
        // index; structures below follow the same order.
        const int index = params.AddConstantBuffer(buffer.m_Name.c_str(), size, FindBindIndex(subProgram, buffer.m_Name), kind, &dependencies);
        if (device != nullptr)
        {
            int32_t name = -1;
            FastPropertyName::Init(name, buffer.m_Name.c_str());
            // The key holds the rounded size in the upper half and the name id in the lower: size
            // 32 and name 7 give 0x2000000007. Casting the name to unsigned first keeps a negative
            // id from spilling into the size.
            device->UpdateConstantBuffer((ConstantBufferKey(uint32_t(size)) << 32) | uint32_t(name), nullptr, 0);
        }
        for (const VectorParameter& p : buffer.m_VectorParams)
            AddVector(params, p, index, -1, dependencies);
        for (const MatrixParameter& p : buffer.m_MatrixParams)
            AddMatrix(params, p, index, -1, dependencies);
        for (const StructParameter& structure : buffer.m_StructParams)
        {
            const int structIndex = params.AddStruct(index, structure.m_Name.c_str(), structure.m_Index, structure.m_StructSize, structure.m_ArraySize);
            for (const VectorParameter& p : structure.m_VectorMembers)
                AddVector(params, p, index, structIndex, dependencies);
            for (const MatrixParameter& p : structure.m_MatrixMembers)
                AddMatrix(params, p, index, structIndex, dependencies);
        }
    }

    for (const TextureParameter& p : subProgram.m_TextureParams)
        params.AddTextureParam(p.m_Name.c_str(), p.m_Index, p.m_SamplerIndex, p.m_MultiSampled, p.m_Dim, &dependencies);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Using exactly the limit is allowed. On refusal the caller drops the half-filled parameter
    // set, but names already reported to dependencies are not taken back.
    if (int(params.GetTextureParams().size()) > caps.maxTextureUnits)
    {
        LogMessageOnce(FormatString("Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics device.", ShaderNameOf(shader),
                                    int(params.GetTextureParams().size()), caps.maxTextureUnits)
                           .c_str(),
                       kLogModeWarning, InstanceIDOf(shader));
        return false;
    }
    for (const UAVParameter& p : subProgram.m_UAVParams)
        params.AddUAVParam(p.m_Name.c_str(), p.m_Index, &dependencies, p.m_OriginalIndex);
    if (int(params.GetUAVParams().size()) > caps.maxRandomWriteTargets)
    {
        LogMessageOnce(FormatString("Shader '%s' uses %d random write textures, more than the %d supported by the current graphics device.", ShaderNameOf(shader),
                                    int(params.GetUAVParams().size()), caps.maxRandomWriteTargets)
                           .c_str(),
                       kLogModeWarning, InstanceIDOf(shader));
        return false;
    }
    for (const SamplerParameter& sampler : subProgram.m_Samplers)
        params.AddSampler(sampler.sampler, sampler.bindPoint);
    for (const BufferBinding& p : subProgram.m_BufferParams)
        params.AddBufferParam(p.m_Name.c_str(), p.m_Index, -1, -1, &dependencies);
    // Comes last, once everything has been added; a refused set never gets here.
    params.MakeReady();
    return true;
}

RuntimeSubProgram* CreateFromRecord(const SerializedSubProgram& subProgram, GpuProgramParamSet::PropertyIdList& dependencies, const Shader* shader)
{
    // Checked here for every record, because CreateSubProgramFromSerialized lets type 0 through
    // and does not test the type of records without a blob entry.
    if (!CheckSubProgramType(subProgram.m_GpuProgramType))
        return nullptr;
    auto loaded = std::make_unique<RuntimeSubProgram>();
    loaded->programType = subProgram.m_GpuProgramType;
    loaded->keywords = subProgram.m_KeywordSet;
    loaded->info.shaderName = ShaderNameOf(shader);
    // Borrowed from the caller for the registration only, and cleared below because the list need
    // not live until the first draw.
    loaded->info.usedNames = &dependencies;
    FixVertexInputs(subProgram, loaded->programType, loaded->info);
    const int renderer = RunningRenderer();
    // These renderers derive the mask from the channel list; the others use the stored source map.
    // Both therefore have to be right in the record.
    const bool maskFromBindings = renderer == 2 || renderer == 14 || renderer == 18 || renderer == 23;
    loaded->channelMask = maskFromBindings ? int32_t(subProgram.m_Channels.ComputeSourceMask()) : subProgram.m_Channels.m_SourceMap;
    if (!RegisterParameters(subProgram, loaded->info.params, dependencies, shader))
        return nullptr;
    // The device program is made at the first draw that selects the variant.
    loaded->info.usedNames = nullptr;
    // Code and name are kept for the later creation, as a record parsed from the blob is gone by
    // then.
    loaded->code = subProgram.m_ProgramCode;
    loaded->debugName = ShaderNameOf(shader);
    return loaded.release();
}

// One lock for all sub-programs, which also covers an ownerList that several of them point to.
Mutex& ProgramCreationMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
} // namespace

RuntimeSubProgram::~RuntimeSubProgram()
{
    // Null when the variant was never drawn. Without a device left to destroy the program, it is
    // deleted directly.
    GpuProgram* program = gpuProgram.exchange(nullptr);
    if (program == nullptr)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DestroyGpuProgram(program);
    else
        delete program;
}

// Returns the existing program or makes it on the first call. Null means no device or a failed
// creation; code and name are kept in that case, so a later call tries again.
GpuProgram* RuntimeSubProgram::CreateGpuProgram()
{
    if (GpuProgram* existing = GetGpuProgram())
        return existing;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    // One creation at a time: the parameter record and the owner list are written here.
    Mutex::AutoLock lock(ProgramCreationMutex());
    // Another thread may have finished while this one waited. Without this second look, a second
    // program would be made from the emptied code and the first one would be lost.
    if (GpuProgram* existing = GetGpuProgram())
        return existing;
    GpuProgramParamSet::PropertyIdList reported(kMemTempAlloc);
    // Names found during creation go to a temporary list first; the pointers into it and into
    // debugName are cleared right after the call, before either goes away.
    info.usedNames = &reported;
    info.shaderName = debugName.c_str();
    GpuProgram* program = device->CreateGpuProgram(programType, code.data(), code.size(), info);
    info.usedNames = nullptr;
    info.shaderName = nullptr;
    if (program == nullptr)
        return nullptr;
    // An unsupported program gets no name but is still stored, so creation is not repeated and
    // IsUsable keeps answering false.
    if (program->IsSupported())
        device->SetGpuProgramName(program, debugName.c_str());
    if (ownerList != nullptr)
    {
        for (int name : reported)
        {
            // The owner's list has to be sorted and free of duplicates: adding 5 to {3, 7} gives
            // {3, 5, 7}, adding 7 changes nothing.
            auto at = std::lower_bound(ownerList->begin(), ownerList->end(), int32_t(name));
            if (at == ownerList->end() || *at != name)
                ownerList->insert(at, int32_t(name));
        }
    }
    code.clear_dealloc();
    debugName.clear();
    // Published last, with release order, so a thread that takes the pointer without the lock
    // finds the finished program and has no need of the freed code.
    gpuProgram.store(program, std::memory_order_release);
    return program;
}

// Not a plain query: the first call may create the device program and wait for the lock.
bool RuntimeSubProgram::IsUsable()
{
    const GpuProgram* program = CreateGpuProgram();
    return program != nullptr && program->IsSupported();
}

void RuntimeSubProgram::ResetBindings()
{
    // -1 marks an unused slot, since 0 can be a real one. The program and its parameters stay as
    // they are.
    for (int32_t& slot : builtinTextures)
        slot = -1;
    builtinTextureCount = 0;
    perMaterialBufferSlot = -1;
    perDrawBufferSlot = -1;
    materialTextureCount = 0;
}

bool CheckSubProgramType(int programType)
{
    // The device check answers with a code in which 0 means usable.
    return CheckGpuProgramUsable(programType) == 0;
}

// Null means that the variant does not fit this device or could not be registered; otherwise the
// caller owns the result.
RuntimeSubProgram* CreateSubProgramFromSerialized(const SerializedSubProgram& subProgram, GpuProgramParamSet::PropertyIdList& dependencies, const Shader* shader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Tiers 0 to 2 must match the active tier; anything higher fits all. With tier 1 active,
    // records of tier 1 or 3 go on and those of 0 or 2 are refused.
    if (subProgram.m_ShaderHardwareTier <= 2 && subProgram.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    // Each required bit must be present: needing 0b101 with 0b001 available leaves 0b100, so the
    // variant is refused.
    if ((uint32_t(subProgram.m_ShaderRequirements) & ~caps.shaderCaps) != 0)
        return nullptr;
    if (subProgram.m_BlobIndex == kNoBlobEntry)
        return CreateFromRecord(subProgram, dependencies, shader);

    // Type 0 leaves the decision to the blob entry; another type is tested now, before the entry
    // is read.
    if (subProgram.m_GpuProgramType != 0 && !CheckSubProgramType(subProgram.m_GpuProgramType))
        return nullptr;
    const uint8_t* entry = nullptr;
    uint32_t length = 0;
    if (shader != nullptr && shader->GetSubProgramBlob(subProgram.m_BlobIndex, &entry, &length))
    {
        // Reads just the type first, so an entry for another kind of device is refused without
        // parsing it and without a warning.
        const uint32_t entryType = GetSubProgramBlobEntryType(entry, entry + length);
        if (entryType == 0 || !CheckSubProgramType(int(entryType)))
            return nullptr;
        size_t codeOffset = 0;
        std::unique_ptr<SerializedSubProgram> parsed(ReadSubProgramBlobEntry(entry, entry + length, &codeOffset));
        if (parsed != nullptr)
        {
            // Channels converted on the outer record replace those in the blob, and this must
            // happen before the call below, which derives vertex inputs and the channel mask from
            // them.
            if (subProgram.m_ChannelsConverted)
            {
                parsed->m_Channels.m_SourceMap = subProgram.m_Channels.m_SourceMap;
                parsed->m_Channels.m_Channels = subProgram.m_Channels.m_Channels;
            }
            // The parsed record goes through the tier, capability and type checks itself. The
            // recursion ends because such a record is expected to carry no blob index.
            return CreateSubProgramFromSerialized(*parsed, dependencies, shader);
        }
        WarningStringObject(FormatString("Failed to load GpuProgram from binary shader data in '%s'.", ShaderNameOf(shader)).c_str(), InstanceIDOf(shader));
    }
    else if (RunningRenderer() != kGfxRendererNull)
        WarningStringObject(FormatString("Failed to find expected binary shader data in '%s'.", ShaderNameOf(shader)).c_str(), InstanceIDOf(shader));
    // Reached when the entry is missing or unreadable: the outer record's own code and parameters
    // are used instead. With the null renderer a missing entry is normal and stays silent.
    return CreateFromRecord(subProgram, dependencies, shader);
}
