#pragma once
// A Metal program: one stage (vertex or fragment) of a sub-program, kept as Metal
// shading-language source and the name of its entry function. The source is compiled on
// demand, once per remap key: the key renumbers vertex inputs (low half) and colour
// outputs (high half) through the XLT_REMAP_I / XLT_REMAP_O defines. A vertex program
// also learns its tessellation patch from the compiled function and keeps the library's
// "patchKernel".
//
// Program data (little-endian 32-bit words, offsets from the start of the data):
//   0 magic 0xF00DCAFE, 4 entry-name offset, 8 header version, 12 source offset,
//   16 tessellation partition mode, 20 output winding, 24 maximum tessellation factor,
//   28 patches per threadgroup, 32 (version 2 on) first tessellation buffer index.
// Without the magic the data is headerless: the first word is the source offset and the
// entry name starts at 4. The source runs to the end of the data.
//
// Render thread only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/metal/MetalRemapKey.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/MetalPipelineState.h"

inline constexpr uint32_t kMetalProgramMagic = 0xF00DCAFE;

struct MetalProgramHeader
{
    uint32_t magic = kMetalProgramMagic;
    uint32_t entryNameOffset = 36;
    uint32_t version = 2;
    uint32_t sourceOffset = 0;
    uint32_t tessellationPartitionMode = 0;
    uint32_t tessellationWinding = 0;
    uint32_t maxTessellationFactor = 0;
    uint32_t patchesPerThreadgroup = 0;
    uint32_t tessellationBufferIndex = 0;
};

// Reads the header of program data; false when the data holds no source (empty, too short
// for its header, or a source offset at or past its end).
bool ReadMetalProgramHeader(const uint8_t* data, size_t size, MetalProgramHeader& header);

// What compiling needs: the device and whether it tessellates.
struct MetalProgramContext
{
    MTLDevice* device = nullptr;
    bool tessellation = false;
};

class GpuProgramMetal final : public GpuProgram
{
public:
    GpuProgramMetal();
    ~GpuProgramMetal() override = default;

    void CreateFromProgramSource(const MetalProgramContext& context, int programType, const char* entryName, size_t entryNameLength, const char* source, size_t sourceLength);
    // The device's own programs; true when the entry function was found.
    bool CreateFromSource(const MetalProgramContext& context, uint32_t stage, const char* source, size_t sourceLength, const char* entryName);
    // The function compiled for a remap key, cached; null when it does not compile or lacks
    // the entry function (neither is cached, so the next request tries again).
    MTLFunctionRef GetFunction(uint64_t remapKey);
    const MTLFunctionRef& GetPatchKernel() const { return m_PatchKernel; }
    // The pipeline of a key whose vertex program this is, made by `create` the first time;
    // a key whose creation failed answers null from then on without trying again. Any
    // thread; a found pipeline takes no lock.
    MTLRenderPipelineStateRef GetPipelineState(const MetalPipeKey& key, const std::function<MTLRenderPipelineStateRef()>& create);
    size_t GetPipelineCount() const;

    const MetalProgramHeader& GetHeader() const { return m_Header; }
    void SetHeader(const MetalProgramHeader& header) { m_Header = header; }
    const std::string& GetSource() const { return m_Source; }
    const std::string& GetEntryName() const { return m_EntryName; }
    uint32_t GetMetalStage() const { return m_MetalStage; }
    // 0 draws tessellated patches in the bound fill mode, 1 as lines, 2 filled with their
    // lines over them.
    uint32_t GetTessellationDrawMode() const { return m_TessellationDrawMode; }
    void SetTessellationDrawMode(uint32_t mode) { m_TessellationDrawMode = mode; }
    uint64_t GetTessellationFactorStepFunction() const { return m_TessellationFactorStepFunction; }
    MTLPatchType GetPatchType() const { return m_PatchType; }
    int64_t GetControlPointsPerPatch() const { return m_ControlPointsPerPatch; }
    // What a tessellated pipeline's vertex function reads per control point and per patch,
    // in bytes; written when such a pipeline is made (the same for every key), read by the
    // draws' pre-pass.
    void SetTessellationStrides(uint32_t controlPoint, uint32_t patch)
    {
        m_ControlPointStride.store(controlPoint, std::memory_order_relaxed);
        m_PatchDataStride.store(patch, std::memory_order_relaxed);
    }
    uint32_t GetControlPointStride() const { return m_ControlPointStride.load(std::memory_order_relaxed); }
    uint32_t GetPatchDataStride() const { return m_PatchDataStride.load(std::memory_order_relaxed); }
    size_t GetCachedFunctionCount() const { return m_Functions.size(); }
    const std::string& GetDebugName() const { return m_DebugName; }
    void SetDebugName(std::string name) { m_DebugName = std::move(name); }

private:
    MetalProgramContext m_Context;
    std::string m_DebugName;
    MetalProgramHeader m_Header;
    uint32_t m_TessellationDrawMode = 0;
    uint64_t m_TessellationFactorStepFunction = 0;
    MTLPatchType m_PatchType = MTLPatchTypeNone;
    int64_t m_ControlPointsPerPatch = -1;
    std::atomic<uint32_t> m_ControlPointStride{0};
    std::atomic<uint32_t> m_PatchDataStride{0};
    std::string m_Source;
    std::string m_EntryName;
    std::unordered_map<uint64_t, MTLFunctionRef> m_Functions;
    MTLFunctionRef m_PatchKernel;
    uint32_t m_MetalStage = 0;
    // Draws read the pipelines without a lock; an entry is made (and kept, failures too)
    // under the cache's writer lock, which also guards the list that owns the entries.
    struct PipelineEntry
    {
        MTLRenderPipelineStateRef state;
    };
    GfxDoubleCache<MetalPipeKey, PipelineEntry> m_Pipelines;
    std::vector<std::unique_ptr<PipelineEntry>> m_PipelineEntries;
};

// A program of type 23 (vertex) or 24 (fragment) from its program data; never null. Data
// without source gives a program without source that is not marked failed.
GpuProgramMetal* CreateGpuProgramMetal(const MetalProgramContext& context, int programType, const uint8_t* data, size_t size);

// Compiles source for a remap key; fast math stays on unless the text holds
// "NUVRO_DISABLE_FASTMATH". Errors and warnings are printed with the whole source.
MTLLibraryRef CompileMetalLibrary(MTLDevice& device, const char* source, size_t sourceLength, uint64_t remapKey);
// The library's function of that name; null (with a message) when it has none.
MTLFunctionRef GetShaderEntryPoint(const MTLLibrary& library, const char* name);
// Prints text one console line per line: leading line breaks skipped, runs of breaks
// collapsed, lines longer than 1023 characters cut into pieces.
void PrintConsoleLines(const char* text, size_t length);
