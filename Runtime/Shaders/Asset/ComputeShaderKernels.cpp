/*
 * Turns a compute shader's variant into runnable device programs and carries parameter values to
 * them at dispatch. CreateKernels builds the state that the other methods share: one table set per
 * kernel, a CPU copy of the constant buffers with a dirty bit for each, and lists of names not yet
 * set by the caller. Explicit setter calls write into that state and take the name off its list.
 * Dispatch and DispatchIndirect go through BindKernelResources, which fills the names still listed
 * from a property sheet or built-in values, validates the kernel's resources, uploads and binds.
 * Dirty bits are cleared only once the dispatch has been issued, and ReleaseKernels drops the
 * whole state.
 */
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Selects the property type that is looked up in the sheet when the caller has not supplied a
// value.
enum UnsetKind
{
    kUnsetScalar = 0,
    kUnsetVector = 1,
    kUnsetMatrix = 2,
    kUnsetTexture = 3,
    kUnsetBuffer = 4,
};

// A name still to be filled from properties at bind time. The count is in elements and is 1 for
// non-arrays and resources.
struct UnsetEntry
{
    int32_t name;
    int kind;
    int count;
};

template<typename T, size_t N>
void FillArray(T (&values)[N], T value)
{
    std::fill(values, values + N, value);
}

// Erases all entries with the name, since several buffers or slots may list the same one. An
// unknown name leaves the list unchanged.
void RemoveUnset(std::vector<UnsetEntry>& entries, int32_t name)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), [name](const UnsetEntry& e) { return e.name == name; }), entries.end());
}

// Bytes a parameter takes in its constant buffer; array elements use 16-byte slots.
size_t ParamByteSize(const ComputeShaderParam& param)
{
    // Matrices take a 16-byte slot per column: 4 columns without an array give 4 * 16 * 1 = 64
    // bytes, and an array of 3 gives 192.
    if (param.rowCount >= 2)
        return size_t(param.colCount) * 16 * size_t(param.arraySize >= 1 ? param.arraySize : 1);
    // A lone scalar or vector is tightly sized, so 3 columns take 12 bytes, while an array of 5
    // floats takes 5 * 16 = 80.
    if (param.arraySize < 1)
        return size_t(param.colCount) * 4;
    return size_t(param.arraySize) * 16;
}
} // namespace

// The binding tables of one kernel.
struct ComputeKernelTables
{
    // Zero means there is no program: BindKernelResources refuses such a kernel and ReleaseKernels
    // skips it.
    ComputeProgramHandle program = 0;
    // Indexed by the variant's constant buffers, not by the kernel's own list. -1 marks a buffer
    // this kernel does not use.
    int32_t cbBindPoints[kMaxComputeConstantBuffers];
    // The texture, sampler, buffer and UAV arrays share their index with the matching list in
    // ComputeShaderKernel. Bind points and extras are written only up to the counts in resources,
    // so elements past those counts must not be read.
    int32_t textureBindPoints[kMaxComputeTextures];
    int32_t textureSamplerBindPoints[kMaxComputeTextures];
    int32_t textureIDs[kMaxComputeTextures];
    int32_t textureDimensions[kMaxComputeTextures];
    uint32_t builtinSamplers[kMaxComputeBuiltinSamplers];
    int32_t builtinSamplerBindPoints[kMaxComputeBuiltinSamplers];
    int32_t bufferBindPoints[kMaxComputeBuffers];
    uint64_t bufferExtras[kMaxComputeBuffers];
    int32_t bufferHandles[kMaxComputeBuffers];
    // kComputeUAVTextureBit inside the bind point tells whether the slot currently takes its
    // texture ID or its buffer handle.
    int32_t uavBindPoints[kMaxComputeUAVs];
    uint64_t uavExtras[kMaxComputeUAVs];
    int32_t uavBufferHandles[kMaxComputeUAVs];
    int32_t uavTextureIDs[kMaxComputeUAVs];
    int32_t uavDimensions[kMaxComputeUAVs];
    uint8_t uavMipLevels[kMaxComputeUAVs];
    // Parameters set directly on the program; SetVectorParam searches them when no constant buffer
    // has the name.
    dynamic_array<ComputeProgramParameter> deviceParams{kMemDynamicArray};
    // Points into the arrays of this same object, so the object must stay at its address once
    // CopyResources has filled the list.
    ComputeResourceList resources;
    std::vector<UnsetEntry> unsetResources;

    // Zero IDs and handles stand for "not set", which is what ValidateKernelResources tests for.
    ComputeKernelTables()
    {
        FillArray(cbBindPoints, -1);
        FillArray(textureIDs, 0);
        FillArray(textureDimensions, 2);
        FillArray(bufferHandles, 0);
        FillArray(uavBufferHandles, 0);
        FillArray(uavTextureIDs, 0);
        FillArray(uavDimensions, 2);
        // The cast is required: T is deduced from both arguments, and a plain 0 would deduce int
        // against the array's uint8_t.
        FillArray(uavMipLevels, uint8_t(0));
    }
};

// Everything built for the chosen variant. Parameter values are shared by all kernels, while
// resource bindings are kept per kernel.
struct ComputeKernelState
{
    // An index rather than a pointer, because GetCompatibleVariant can append to m_Variants and
    // move its elements.
    size_t variantIndex = 0;
    std::vector<ComputeKernelTables> kernels;
    int cbCount = 0;
    uint32_t cbOffsets[kMaxComputeConstantBuffers] = {};
    uint32_t cbSizes[kMaxComputeConstantBuffers] = {};
    ComputeConstantBufferHandle cbHandles[kMaxComputeConstantBuffers] = {};
    // Bit i belongs to constant buffer i, so kMaxComputeConstantBuffers cannot exceed 32.
    uint32_t dirtyMask = 0;
    // The constant buffers laid end to end; buffer i starts at cbOffsets[i] and covers cbSizes[i]
    // bytes.
    std::vector<uint8_t> data;
    std::vector<UnsetEntry> unsetParams;
};

ComputeShader::ComputeShader(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

ComputeShader::~ComputeShader()
{
    // Does nothing if CleanupBeforeDestroy has already released the kernels.
    ReleaseKernels();
}

void ComputeShader::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Without a device no state is built; the kernel count then stays 0 and the setters change
    // nothing.
    if (GetUncheckedGfxDevice() != nullptr)
        CreateKernels();
}

void ComputeShader::CleanupBeforeDestroy()
{
    ReleaseKernels();
    Super::CleanupBeforeDestroy();
}

namespace
{
// Logs the error when a kernel lists more of a resource kind than it can bind; the count kept.
int LimitCount(size_t count, int maximum, const char* what, const ComputeShader& shader, int32_t kernelName)
{
    if (count <= size_t(maximum))
        return int(count);
    // Going over the limit is logged but does not stop kernel creation.
    ErrorStringObject(FormatString("There are more %s (%d) than the maximum supported (%d) in ComputeShader '%s' kernel '%s'.", what, int(count), maximum,
                                   shader.GetName(), FastPropertyName::GetName(kernelName))
                          .c_str(),
                      shader.GetInstanceID());
    // The surplus entries are dropped: the clamped count ends up in the resource list, which
    // bounds the loops of the setters and of validation.
    return maximum;
}

// Copies bind points from the kernel into the fixed tables, lists each resource as unset and
// points the resource list at the tables. The counts must already be clamped by LimitCount, as the
// arrays have no other bounds check here.
void CopyResources(ComputeKernelTables& tables, const ComputeShaderKernel& kernel, int textureCount, int samplerCount, int bufferCount, int uavCount)
{
    ComputeResourceList& list = tables.resources;
    for (int i = 0; i < textureCount; ++i)
    {
        tables.textureBindPoints[i] = kernel.textures[size_t(i)].bindPoint;
        tables.textureSamplerBindPoints[i] = kernel.textures[size_t(i)].samplerBindPoint;
        tables.unsetResources.push_back({kernel.textures[size_t(i)].name, kUnsetTexture, 1});
    }
    for (int i = 0; i < samplerCount; ++i)
    {
        tables.builtinSamplers[i] = kernel.builtinSamplers[size_t(i)].sampler;
        tables.builtinSamplerBindPoints[i] = kernel.builtinSamplers[size_t(i)].bindPoint;
    }
    // Packs deviceValue0 into the low half and deviceValue1 into the high half. The inner casts
    // stop a negative value from sign-extending over the other half: -1 and 5 give
    // 0x00000005FFFFFFFF.
    auto extras = [](const ComputeShaderResource& r) { return uint64_t(uint32_t(r.deviceValue0)) | (uint64_t(uint32_t(r.deviceValue1)) << 32); };
    for (int i = 0; i < bufferCount; ++i)
    {
        tables.bufferBindPoints[i] = kernel.inBuffers[size_t(i)].bindPoint;
        tables.bufferExtras[i] = extras(kernel.inBuffers[size_t(i)]);
        tables.unsetResources.push_back({kernel.inBuffers[size_t(i)].name, kUnsetBuffer, 1});
    }
    for (int i = 0; i < uavCount; ++i)
    {
        tables.uavBindPoints[i] = kernel.outBuffers[size_t(i)].bindPoint;
        tables.uavExtras[i] = extras(kernel.outBuffers[size_t(i)]);
        // Outputs are listed as buffers, so at bind time the sheet is searched only for a buffer
        // under this name.
        tables.unsetResources.push_back({kernel.outBuffers[size_t(i)].name, kUnsetBuffer, 1});
    }
    // The initialiser is positional and must follow the member order of ComputeResourceList. Later
    // setter calls reach the device through these pointers without rebuilding the list.
    list = {uint32_t(textureCount), tables.textureIDs, tables.textureDimensions, tables.textureBindPoints, tables.textureSamplerBindPoints,
            uint32_t(samplerCount), tables.builtinSamplers, tables.builtinSamplerBindPoints,
            uint32_t(bufferCount), tables.bufferHandles, tables.bufferBindPoints, tables.bufferExtras,
            uint32_t(uavCount), tables.uavBufferHandles, tables.uavTextureIDs, tables.uavDimensions, tables.uavMipLevels, tables.uavBindPoints, tables.uavExtras};
}
} // namespace

void ComputeShader::CreateKernels()
{
    // Programs and buffers from an earlier call are given back first, so calling this again does
    // not leak them.
    ReleaseKernels();
    GfxDevice& device = GetGfxDevice();
    ComputeShaderVariant& chosen = GetCompatibleVariant(kRunningDeviceRenderer, 0);
    auto state = std::make_unique<ComputeKernelState>();
    // The returned reference is an element of m_Variants, so the pointer difference is its index.
    state->variantIndex = size_t(&chosen - m_Variants.data());
    ComputeShaderVariant& variant = m_Variants[state->variantIndex];
    // Without constant buffers on the device, parameters go to each kernel's program.
    if (IsGLESRenderer(device.GetRenderer()))
        variant.constantBuffers.clear_dealloc();

    // Sized once before the loop: growing the vector later would move the tables and leave their
    // resource lists pointing at freed memory.
    state->kernels.resize(variant.kernels.size());
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        ComputeShaderKernel& kernel = variant.kernels[k];
        ComputeKernelTables& tables = state->kernels[k];
        const char* kernelName = FastPropertyName::GetName(kernel.name);
        tables.program = device.CreateComputeProgram(kernel.code.data(), kernel.code.size(), FormatString("%s.%s", GetName(), kernelName).c_str());
        ComputeKernelRecord record{&kernel, &variant.constantBuffers, &tables.deviceParams};
        // Must come before CopyResources, which reads the device values that resolving writes into
        // the kernel's resources.
        device.ResolveComputeProgramResources(tables.program, record, variant.resourcesResolved);

        const int cbCount = LimitCount(kernel.cbs.size(), kMaxComputeConstantBuffers, "constant buffers", *this, kernel.name);
        const int textureCount = LimitCount(kernel.textures.size(), kMaxComputeTextures, "textures", *this, kernel.name);
        const int samplerCount = LimitCount(kernel.builtinSamplers.size(), kMaxComputeBuiltinSamplers, "texture samplers", *this, kernel.name);
        const int bufferCount = LimitCount(kernel.inBuffers.size(), kMaxComputeBuffers, "buffers", *this, kernel.name);
        const int uavCount = LimitCount(kernel.outBuffers.size(), kMaxComputeUAVs, "uavs", *this, kernel.name);
        for (int c = 0; c < cbCount; ++c)
        {
            const ComputeShaderResource& used = kernel.cbs[size_t(c)];
            // Matches by name to turn the kernel's list into variant order. With variant buffers A
            // and B and a kernel using only B at bind point 3, cbBindPoints starts with -1, 3.
            for (size_t v = 0; v < variant.constantBuffers.size() && v < size_t(kMaxComputeConstantBuffers); ++v)
            {
                if (variant.constantBuffers[v].name == used.name)
                    tables.cbBindPoints[v] = used.bindPoint;
            }
        }
        CopyResources(tables, kernel, textureCount, samplerCount, bufferCount, uavCount);
    }

    state->cbCount = int(std::min(variant.constantBuffers.size(), size_t(kMaxComputeConstantBuffers)));
    uint32_t total = 0;
    // Lays the buffers out back to back: sizes 64, 32 and 16 give offsets 0, 64 and 96, a total of
    // 112 and a dirty mask of binary 111.
    for (int i = 0; i < state->cbCount; ++i)
    {
        state->cbOffsets[i] = total;
        // A negative stored size counts as an empty buffer, which keeps the running offset from
        // going backwards.
        state->cbSizes[i] = uint32_t(std::max(variant.constantBuffers[size_t(i)].byteSize, 0));
        total += state->cbSizes[i];
        // Buffers start dirty so that the first upload includes them even if no parameter is ever
        // set.
        state->dirtyMask |= 1u << i;
    }
    // Parameters that nobody sets therefore read as zero.
    state->data.assign(total, 0);
    if (state->cbCount > 0)
        device.CreateComputeConstantBuffers(state->cbCount, state->cbSizes, state->cbHandles);

    for (const ComputeShaderCB& buffer : variant.constantBuffers)
    {
        for (const ComputeShaderParam& param : buffer.params)
        {
            // The column test comes first, so anything with one column is a scalar whatever its
            // row count. Four columns with one row make a vector, four by four a matrix.
            const int kind = param.colCount == 1 ? kUnsetScalar : param.rowCount == 1 ? kUnsetVector : kUnsetMatrix;
            state->unsetParams.push_back({param.name, kind, param.arraySize < 2 ? 1 : param.arraySize});
        }
    }
    m_Kernels = std::move(state);
}

void ComputeShader::ReleaseKernels()
{
    if (m_Kernels == nullptr)
        return;
    // If the device is already gone, only the CPU state is dropped.
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        for (ComputeKernelTables& tables : m_Kernels->kernels)
        {
            if (tables.program != 0)
                device->DestroyComputeProgram(tables.program);
        }
        if (m_Kernels->cbCount > 0)
            device->DestroyComputeConstantBuffers(m_Kernels->cbCount, m_Kernels->cbHandles);
    }
    m_Kernels.reset();
}

int ComputeShader::GetKernelCount() const
{
    // Zero without state, so a kernel index checked against this count also guarantees that
    // m_Kernels is not null.
    return m_Kernels != nullptr ? int(m_Kernels->kernels.size()) : 0;
}

// Returns the first kernel with the name. A miss logs an error and gives -1; HasKernel asks the
// same question without logging.
int ComputeShader::FindKernel(int32_t name) const
{
    if (m_Kernels != nullptr)
    {
        const ComputeShaderVariant& variant = m_Variants[m_Kernels->variantIndex];
        for (size_t k = 0; k < variant.kernels.size(); ++k)
        {
            if (variant.kernels[k].name == name)
                return int(k);
        }
    }
    ErrorStringObject(FormatString("Kernel '%s' not found", FastPropertyName::GetName(name)).c_str(), GetInstanceID());
    return -1;
}

bool ComputeShader::HasKernel(int32_t name) const
{
    if (m_Kernels == nullptr)
        return false;
    const ComputeShaderVariant& variant = m_Variants[m_Kernels->variantIndex];
    return std::any_of(variant.kernels.begin(), variant.kernels.end(), [name](const ComputeShaderKernel& k) { return k.name == name; });
}

// Writes the value into the first constant buffer that has the parameter and marks that buffer
// dirty if needed. If no buffer has it, the value goes to the kernel programs that list it.
// fromGlobal marks values filled in at bind time, which must not count as set by the caller.
void ComputeShader::SetVectorParam(int32_t name, size_t byteCount, const void* data, bool fromGlobal)
{
    if (m_Kernels == nullptr)
        return;
    ComputeKernelState& state = *m_Kernels;
    // Done before any lookup or comparison, so the name stays the caller's even if the value turns
    // out to be unchanged.
    if (!fromGlobal)
        RemoveUnset(state.unsetParams, name);
    const ComputeShaderVariant& variant = m_Variants[state.variantIndex];
    for (int i = 0; i < state.cbCount; ++i)
    {
        for (const ComputeShaderParam& param : variant.constantBuffers[size_t(i)].params)
        {
            if (param.name != name)
                continue;
            const size_t offset = size_t(state.cbOffsets[i]) + size_t(std::max(param.offset, 0));
            // An offset beyond the block drops the value; it also keeps the subtraction below from
            // wrapping around.
            if (offset > state.data.size())
                return;
            // Clips to the parameter, the caller's data and the end of the block. A 12-byte vector
            // given 16 bytes takes 12, so a neighbour packed right behind it is not overwritten.
            const size_t count = std::min({ParamByteSize(param), byteCount, state.data.size() - offset});
            // A private copy, because the conversion below changes bytes and the caller's data is
            // const.
            std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + count);
            // Values from the property sheets are floats; integer parameters take the first one converted.
            if (fromGlobal && count >= 4 && (param.type == 1 || param.type == 4 || param.type == 5))
            {
                float value;
                std::memcpy(&value, bytes.data(), 4);
                if (param.type == 5)
                {
                    // Negative values become 0 first, since converting a negative float of -1 or
                    // below to unsigned is undefined.
                    const uint32_t converted = uint32_t(std::max(value, 0.0f));
                    std::memcpy(bytes.data(), &converted, 4);
                }
                else
                {
                    const int32_t converted = int32_t(value);
                    std::memcpy(bytes.data(), &converted, 4);
                }
            }
            uint8_t* target = state.data.data() + offset;
            const uint32_t bit = 1u << i;
            // An unchanged value leaves a clean buffer clean and saves an upload. If the buffer is
            // already dirty, the comparison is skipped and the bytes are simply copied.
            if ((state.dirtyMask & bit) == 0 && std::memcmp(target, bytes.data(), count) == 0)
                return;
            state.dirtyMask |= bit;
            std::memcpy(target, bytes.data(), count);
            return;
        }
    }
    // Reached only when none of the constant buffers has the name.
    GfxDevice& device = GetGfxDevice();
    for (ComputeKernelTables& tables : state.kernels)
    {
        for (const ComputeProgramParameter& param : tables.deviceParams)
        {
            if (param.name == name)
                device.SetComputeUniformParam(tables.program, param, byteCount, data);
        }
    }
}

// Records a texture for the kernel's read slots and for its first output of that name. Nothing
// reaches the device until BindKernelResources. The result is true even when the kernel has no
// such name.
bool ComputeShader::SetTextureParam(int kernel, int32_t name, int32_t textureID, int dimension, int mipLevel, bool fromGlobal, bool refuseAsUAV)
{
    if (kernel < 0 || kernel >= GetKernelCount())
        return false;
    ComputeKernelTables& tables = m_Kernels->kernels[size_t(kernel)];
    if (!fromGlobal)
        RemoveUnset(tables.unsetResources, name);
    const ComputeShaderKernel& source = m_Variants[m_Kernels->variantIndex].kernels[size_t(kernel)];
    // Does not stop at the first match, so a texture listed more than once, for instance with
    // different sampler bind points, is set in all its slots.
    for (uint32_t i = 0; i < tables.resources.textureCount; ++i)
    {
        if (source.textures[i].name == name)
        {
            tables.textureIDs[i] = textureID;
            tables.textureDimensions[i] = dimension;
        }
    }
    for (uint32_t i = 0; i < tables.resources.uavCount; ++i)
    {
        if (source.outBuffers[i].name != name)
            continue;
        if (refuseAsUAV)
        {
            ErrorString(FormatString("Attempting to bind Texture ID %d as UAV, the texture wasn't created with the UAV usage flag set!", textureID).c_str());
            return false;
        }
        tables.uavTextureIDs[i] = textureID;
        // Switches the slot to texture use; SetBufferParam clears the same bit, so the last call
        // decides which of the two is bound.
        tables.uavBindPoints[i] = int32_t(uint32_t(tables.uavBindPoints[i]) | kComputeUAVTextureBit);
        tables.uavDimensions[i] = dimension;
        tables.uavMipLevels[i] = uint8_t(mipLevel);
        break;
    }
    return true;
}

// The buffer counterpart of SetTextureParam. It sets at most one input and one output slot, and
// also returns true when the name matches neither.
bool ComputeShader::SetBufferParam(int kernel, int32_t name, int32_t bufferHandle, bool fromGlobal)
{
    if (kernel < 0 || kernel >= GetKernelCount())
    {
        ErrorStringObject(FormatString("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
        return false;
    }
    ComputeKernelTables& tables = m_Kernels->kernels[size_t(kernel)];
    if (!fromGlobal)
        RemoveUnset(tables.unsetResources, name);
    const ComputeShaderKernel& source = m_Variants[m_Kernels->variantIndex].kernels[size_t(kernel)];
    for (uint32_t i = 0; i < tables.resources.bufferCount; ++i)
    {
        if (source.inBuffers[i].name == name)
        {
            tables.bufferHandles[i] = bufferHandle;
            break;
        }
    }
    for (uint32_t i = 0; i < tables.resources.uavCount; ++i)
    {
        if (source.outBuffers[i].name == name)
        {
            tables.uavBufferHandles[i] = bufferHandle;
            // Returns the slot to buffer use in case a texture was set on it before.
            tables.uavBindPoints[i] = int32_t(uint32_t(tables.uavBindPoints[i]) & ~kComputeUAVTextureBit);
            break;
        }
    }
    return true;
}

namespace
{
bool IsBuiltinPropertyID(int32_t name)
{
    // Built-in names carry a non-zero tag in the top two bits: 0x40000005 gives 1, a plain 5 gives
    // 0. The unset name -1 has both bits on and must be ruled out first.
    return name != -1 && (uint32_t(name) >> 30) != 0;
}

// Fills one unset parameter from the device's built-in state: vectors of 16 bytes,
// matrices of 64, texture entries of six 32-bit fields.
void FillParamFromBuiltins(ComputeShader& shader, const UnsetEntry& entry)
{
    ShaderPropertyValueRef value;
    if (!LookupBuiltinShaderValue(entry.name, value))
        return;
    // Takes the smaller of what the parameter holds and what the built-in supplies, so the read
    // stays within the source array.
    const size_t count = size_t(std::min(entry.count, std::max(1, value.arraySize)));
    switch (uint32_t(entry.name) >> 30)
    {
        case 1:
            shader.SetVectorParam(entry.name, count * 16, value.value, true);
            break;
        case 2:
            shader.SetVectorParam(entry.name, count * 64, value.value, true);
            break;
        default:
            // Offers all 24 bytes; SetVectorParam clips them, so a 16-byte vector receives the
            // first four fields.
            shader.SetVectorParam(entry.name, 6 * sizeof(float), value.value, true);
            break;
    }
}

// Fills one unset parameter from the sheet, when the sheet has it.
void FillParamFromSheet(ComputeShader& shader, const ShaderPropertySheet& sheet, const UnsetEntry& entry)
{
    int kind = entry.kind;
    int index = sheet.FindPropertyIndex(entry.name, kind == kUnsetScalar ? kShaderPropFloat : kind == kUnsetVector ? kShaderPropVector : kShaderPropMatrix);
    // A vector parameter may be backed by a matrix property. Sizes are then counted in matrices
    // and SetVectorParam clips: a single 16-byte vector is offered 64 bytes and takes the first
    // 16.
    if (index < 0 && kind == kUnsetVector)
    {
        index = sheet.FindPropertyIndex(entry.name, kShaderPropMatrix);
        kind = kUnsetMatrix;
    }
    if (index < 0)
        return;
    const int available = std::max(1, ShaderPropertyDescriptor::ArraySize(sheet.GetDescriptor(index)));
    // An array of 8 with only 3 values in the sheet gets 3 elements; the rest keep their previous
    // contents.
    const int count = std::min(entry.count, available);
    const float* values = sheet.GetValueFloats(index);
    if (kind == kUnsetVector)
        shader.SetVectorParam(entry.name, size_t(count) * 16, values, true);
    else if (kind == kUnsetMatrix)
        shader.SetVectorParam(entry.name, size_t(count) * 64, values, true);
    else if (count == 1)
        shader.SetVectorParam(entry.name, 4, values, true);
    else
    {
        // Float arrays use 16-byte elements with the value in the first component.
        std::vector<float> padded(size_t(count) * 4, 0.0f);
        // Spreads the tightly packed values over the slots: 3 and 7 become 3, 0, 0, 0, 7, 0, 0, 0.
        for (int i = 0; i < count; ++i)
            padded[size_t(i) * 4] = values[i];
        shader.SetVectorParam(entry.name, padded.size() * sizeof(float), padded.data(), true);
    }
}
} // namespace

// Prepares a kernel for dispatch: fills the missing values, validates, then uploads constants and
// binds resources. A false result means the kernel must not be dispatched.
bool ComputeShader::BindKernelResources(int kernel, const ShaderPropertySheet* properties)
{
    if (!GetGraphicsCaps().hasComputeShaders)
    {
        ErrorStringObject("Platform does not support compute shaders", GetInstanceID());
        return false;
    }
    if (kernel < 0 || kernel >= GetKernelCount())
    {
        ErrorStringObject(FormatString("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
        return false;
    }
    ComputeKernelState& state = *m_Kernels;
    ComputeKernelTables& tables = state.kernels[size_t(kernel)];
    if (tables.program == 0)
    {
        ErrorStringObject(FormatString("Kernel at index (%i) is invalid", kernel).c_str(), GetInstanceID());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    device.UpdateComputeResources(tables.program);

    // The global context may also be absent; in that case nothing is filled in and validation
    // judges what the caller has set.
    if (properties == nullptr)
    {
        const ShaderPassContext* context = GetGlobalShaderPassContext();
        properties = context != nullptr ? &context->properties : nullptr;
    }
    if (properties != nullptr)
    {
        // Filling from the properties never changes the unset lists; only explicit calls do.
        for (const UnsetEntry& entry : state.unsetParams)
        {
            if (IsBuiltinPropertyID(entry.name))
                FillParamFromBuiltins(*this, entry);
            else
                FillParamFromSheet(*this, *properties, entry);
        }
        // The true passed for fromGlobal matters here and above: with false, the setter would
        // erase entries from the very list being walked.
        for (const UnsetEntry& entry : tables.unsetResources)
        {
            if (entry.kind == kUnsetBuffer)
            {
                const int index = properties->FindPropertyIndex(entry.name, kShaderPropBuffer);
                if (index >= 0)
                    SetBufferParam(kernel, entry.name, int32_t(properties->GetBuffer(index)), true);
            }
            else
            {
                const int index = properties->FindPropertyIndex(entry.name, kShaderPropTexture);
                if (index >= 0)
                {
                    const TexturePropertyValue* value = properties->GetTextureValue(index);
                    SetTextureParam(kernel, entry.name, int32_t(value->textureID), value->dimension, 0, true, false);
                }
            }
        }
    }

    // Comes before the upload, so after a failure the constant buffers are not sent and their
    // dirty bits remain for the next attempt.
    if (!ValidateKernelResources(kernel))
        return false;
    device.UpdateComputeConstantBuffers(state.cbCount, state.cbHandles, state.dirtyMask, state.data.size(), state.data.data(), state.cbSizes, state.cbOffsets,
                                        tables.cbBindPoints);
    device.BindComputeResourceList(tables.resources);
    return true;
}

// Checks the slots in the order textures, input buffers, outputs, and stops at the first problem.
// Messages are logged once, so a dispatch that fails repeatedly does not flood the log.
bool ComputeShader::ValidateKernelResources(int kernel)
{
    if (kernel < 0 || kernel >= GetKernelCount())
        return false;
    const ComputeKernelTables& tables = m_Kernels->kernels[size_t(kernel)];
    const ComputeShaderKernel& source = m_Variants[m_Kernels->variantIndex].kernels[size_t(kernel)];
    auto notSet = [&](int32_t name) {
        LogMessageOnce(FormatString("Compute shader (%s): Property (%s) at kernel index (%i) is not set", GetName(), FastPropertyName::GetName(name), kernel).c_str(),
                       kLogModeError, GetInstanceID());
        return false;
    };
    auto mismatch = [&](const char* what, int32_t name, int expected, int got) {
        LogMessageOnce(FormatString("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching %stexture dimension (expected %d, got %d)", GetName(),
                                    FastPropertyName::GetName(name), kernel, what, expected, got)
                           .c_str(),
                       kLogModeError, 0);
        return false;
    };
    for (uint32_t i = 0; i < tables.resources.textureCount; ++i)
    {
        const ComputeShaderResource& resource = source.textures[i];
        if (tables.textureIDs[i] == 0)
            return notSet(resource.name);
        // A declared dimension of -1 accepts any texture.
        if (resource.texDimension != -1 && resource.texDimension != tables.textureDimensions[i])
            return mismatch("", resource.name, resource.texDimension, tables.textureDimensions[i]);
    }
    for (uint32_t i = 0; i < tables.resources.bufferCount; ++i)
    {
        if (tables.bufferHandles[i] == 0)
            return notSet(source.inBuffers[i].name);
    }
    for (uint32_t i = 0; i < tables.resources.uavCount; ++i)
    {
        const ComputeShaderResource& resource = source.outBuffers[i];
        // An output is checked as whatever was last set on it. Buffer outputs may stay unset if
        // their name contains "_counterBuf".
        if ((uint32_t(tables.uavBindPoints[i]) & kComputeUAVTextureBit) != 0)
        {
            if (tables.uavTextureIDs[i] == 0)
                return notSet(resource.name);
            if (resource.texDimension != -1 && resource.texDimension != tables.uavDimensions[i])
                return mismatch("output ", resource.name, resource.texDimension, tables.uavDimensions[i]);
        }
        else if (tables.uavBufferHandles[i] == 0 && std::strstr(FastPropertyName::GetName(resource.name), "_counterBuf") == nullptr)
            return notSet(resource.name);
    }
    return true;
}

bool ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ, const ShaderPropertySheet* properties)
{
    if (!BindKernelResources(kernel, properties))
        return false;
    // Checked after binding, so a refused call leaves the dirty bits set. Passing it also makes
    // the unsigned casts below value-preserving.
    if (groupsX <= 0 || groupsY <= 0 || groupsZ <= 0)
    {
        ErrorStringObject("Thread group size must be above zero", GetInstanceID());
        return false;
    }
    GetGfxDevice().DispatchComputeProgram(m_Kernels->kernels[size_t(kernel)].program, uint32_t(groupsX), uint32_t(groupsY), uint32_t(groupsZ));
    ClearDirtyConstantBuffers(kernel);
    return true;
}

bool ComputeShader::DispatchIndirect(int kernel, GfxBuffer* arguments, uint32_t byteOffset, const ShaderPropertySheet* properties)
{
    if (!BindKernelResources(kernel, properties))
        return false;
    // The group counts are read from the arguments buffer at byteOffset, so the check for positive
    // counts in Dispatch has no equivalent here.
    GetGfxDevice().DispatchComputeProgramIndirect(m_Kernels->kernels[size_t(kernel)].program, arguments, byteOffset);
    ClearDirtyConstantBuffers(kernel);
    return true;
}

uint32_t ComputeShader::GetDirtyConstantBuffers() const
{
    return m_Kernels != nullptr ? m_Kernels->dirtyMask : 0;
}

// Clears the bits of the buffers this kernel binds. If buffers 0 to 2 are dirty and the kernel
// uses 0 and 2, bit 1 stays set for a later kernel. The index must be valid; both callers have
// passed it through BindKernelResources.
void ComputeShader::ClearDirtyConstantBuffers(int kernel)
{
    ComputeKernelState& state = *m_Kernels;
    const ComputeKernelTables& tables = state.kernels[size_t(kernel)];
    for (int i = 0; i < state.cbCount; ++i)
    {
        if (tables.cbBindPoints[i] >= 0)
            state.dirtyMask &= ~(1u << i);
    }
}
