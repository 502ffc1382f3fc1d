/*
 * Turns a packed shader blob, or plain Metal source, into compiled Metal functions and keeps them
 * with the pipeline states built for them. CreateGpuProgramMetal parses the blob's header, stores
 * it in the program and hands over the entry name and source; both creation methods then compile
 * the identity variant at once through GetFunction. Other remap keys are compiled from the stored
 * source when first asked for, so source, entry name, context and program kind must be set before
 * GetFunction runs.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

namespace
{
uint32_t ReadWord(const uint8_t* data, size_t offset)
{
    // Builds the word low byte first, whatever the host's byte order or the data's alignment. The
    // caller must have checked that offset + 3 is inside the data.
    return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 | uint32_t(data[offset + 3]) << 24;
}
}

// Accepts two layouts. If the first word is not the magic, it is itself the source offset and the
// entry name starts at byte 4: a first word of 16 means name from byte 4, source from byte 16. The
// header is reset first, but a false return can leave it partly filled.
bool ReadMetalProgramHeader(const uint8_t* data, size_t size, MetalProgramHeader& header)
{
    header = MetalProgramHeader();
    if (data == nullptr || size < 4)
        return false;
    if (ReadWord(data, 0) != kMetalProgramMagic)
    {
        header.sourceOffset = ReadWord(data, 0);
        header.entryNameOffset = 4;
        header.version = 0;
    }
    else
    {
        // The eight words up to the patches per threadgroup, then the version-2 word.
        if (size < 32)
            return false;
        header.entryNameOffset = ReadWord(data, 4);
        header.version = ReadWord(data, 8);
        header.sourceOffset = ReadWord(data, 12);
        header.tessellationPartitionMode = ReadWord(data, 16);
        header.tessellationWinding = ReadWord(data, 20);
        header.maxTessellationFactor = ReadWord(data, 24);
        header.patchesPerThreadgroup = ReadWord(data, 28);
        if (header.version >= 2)
        {
            if (size < 36)
                return false;
            header.tessellationBufferIndex = ReadWord(data, 32);
        }
    }
    // Strict comparison leaves at least one byte for both name and source, so the caller's size -
    // offset subtractions cannot wrap.
    return header.sourceOffset < size && header.entryNameOffset < size;
}

GpuProgramMetal::GpuProgramMetal()
{
    m_SecondKind = 2;
}

void GpuProgramMetal::CreateFromProgramSource(const MetalProgramContext& context, int programType, const char* entryName, size_t entryNameLength, const char* source, size_t sourceLength)
{
    m_Context = context;
    m_MetalStage = programType == kGpuProgramMetalVertex ? 1 : 2;
    m_ProgramKind = int32_t(m_MetalStage);
    m_Source.assign(source, sourceLength);
    // The name ends at its first zero byte, or at the given length if there is none, so the scan
    // cannot run past the blob.
    m_EntryName.assign(entryName, strnlen(entryName, entryNameLength));
    if (GetFunction(kMetalIdentityRemapKey) == nullptr)
        m_NotSupported = true;
}

// Reports a failed compile through the return value, whereas CreateFromProgramSource records it in
// m_NotSupported.
bool GpuProgramMetal::CreateFromSource(const MetalProgramContext& context, uint32_t stage, const char* source, size_t sourceLength, const char* entryName)
{
    m_Context = context;
    m_MetalStage = stage;
    m_ProgramKind = stage == 1 ? 1 : 2;
    m_Source.assign(source, sourceLength);
    m_EntryName = entryName;
    return GetFunction(kMetalIdentityRemapKey) != nullptr;
}

// Returns the cached function for this key or compiles one. Failures are not cached, so a later
// call with the same key compiles and logs again.
MTLFunctionRef GpuProgramMetal::GetFunction(uint64_t remapKey)
{
    auto found = m_Functions.find(remapKey);
    if (found != m_Functions.end())
        return found->second;
    if (m_Context.device == nullptr)
        return nullptr;
    MTLLibraryRef library = CompileMetalLibrary(*m_Context.device, m_Source.c_str(), m_Source.size(), remapKey);
    if (library == nullptr)
        return nullptr;
    MTLFunctionRef function = GetShaderEntryPoint(*library, m_EntryName.c_str());
    if (function != nullptr)
        m_Functions.emplace(remapKey, function);
    if (m_ProgramKind == 1 && m_Context.tessellation && function != nullptr && function->patchType() != MTLPatchTypeNone)
    {
        m_PatchType = function->patchType();
        m_ControlPointsPerPatch = function->patchControlPointCount();
        // Fills in a count the header left at zero: 3 control points give 32 / 3 = 10 patches, 4
        // give 8.
        if (m_Header.patchesPerThreadgroup == 0)
            m_Header.patchesPerThreadgroup = m_ControlPointsPerPatch > 0 ? uint32_t(32 / m_ControlPointsPerPatch) : 0;
        // Zero becomes 64 and an odd factor is raised to the next even one, so 5 becomes 6.
        // Repeating this for another remap key changes nothing further.
        if (m_Header.maxTessellationFactor == 0)
            m_Header.maxTessellationFactor = 64;
        else if (m_Header.maxTessellationFactor % 2 == 1)
            m_Header.maxTessellationFactor += 1;
        if (MTLFunctionRef kernel = library->newFunctionWithName("patchKernel"))
        {
            m_TessellationFactorStepFunction = 1;
            m_PatchKernel = kernel;
        }
    }
    return function;
}

MTLRenderPipelineStateRef GpuProgramMetal::GetPipelineState(const MetalPipeKey& key, const std::function<MTLRenderPipelineStateRef()>& create)
{
    const PipelineEntry* entry = m_Pipelines.Get(key, [&](const MetalPipeKey&) {
        // Each entry is allocated separately, so the pointer handed to the cache stays valid when
        // the vector grows.
        m_PipelineEntries.push_back(std::make_unique<PipelineEntry>(PipelineEntry{create()}));
        return m_PipelineEntries.back().get();
    });
    return entry->state;
}

size_t GpuProgramMetal::GetPipelineCount() const
{
    return m_Pipelines.GetSize();
}

// Returns a program even when the header is rejected; it then has no source or functions. The
// caller receives the raw pointer from new.
GpuProgramMetal* CreateGpuProgramMetal(const MetalProgramContext& context, int programType, const uint8_t* data, size_t size)
{
    GpuProgramMetal* program = new GpuProgramMetal();
    MetalProgramHeader header;
    if (size != 0 && ReadMetalProgramHeader(data, size, header))
    {
        // The header must be in place first, because the next call compiles immediately and
        // GetFunction reads and adjusts its tessellation values.
        program->SetHeader(header);
        program->CreateFromProgramSource(context, programType, reinterpret_cast<const char*>(data) + header.entryNameOffset, size - header.entryNameOffset,
            reinterpret_cast<const char*>(data) + header.sourceOffset, size - header.sourceOffset);
    }
    return program;
}

MTLLibraryRef CompileMetalLibrary(MTLDevice& device, const char* source, size_t sourceLength, uint64_t remapKey)
{
    MTLCompileOptions options;
    const std::string text(source, sourceLength);
    // The marker counts anywhere in the source, even inside a shader comment.
    options.fastMathEnabled = std::strstr(text.c_str(), "NUVRO_DISABLE_FASTMATH") == nullptr;
    std::string compiled;
    if (remapKey == kMetalIdentityRemapKey)
        compiled = text;
    else
    {
        // Entries 0 to 7 fill XLT_REMAP_I and 8 to 15 fill XLT_REMAP_O.
        int entries[16];
        for (int j = 0; j < 8; ++j)
        {
            entries[j] = MetalRemapEntry(remapKey, false, j);
            entries[8 + j] = MetalRemapEntry(remapKey, true, j);
        }
        // Sixteen values of up to 11 characters plus 59 of fixed text make 235, so the defines fit
        // with their terminator.
        char defines[256];
        std::snprintf(defines, sizeof(defines), "#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}", entries[0], entries[1],
            entries[2], entries[3], entries[4], entries[5], entries[6], entries[7], entries[8], entries[9], entries[10], entries[11], entries[12], entries[13], entries[14],
            entries[15]);
        compiled = std::string(defines) + "\n" + text.c_str();
    }
    NSErrorRef error;
    MTLLibraryRef library = device.newLibraryWithSource(compiled, options, &error);
    // Checked separately from the library because Metal can also report warnings through the error
    // while still returning a usable library.
    if (error != nullptr)
    {
        PrintConsole("%s\n%s\n\n", error->localizedDescription().empty() ? "<unknown>" : error->localizedDescription().c_str(), error->localizedFailureReason().c_str());
        PrintConsoleLines(source, sourceLength);
    }
    return library;
}

MTLFunctionRef GetShaderEntryPoint(const MTLLibrary& library, const char* name)
{
    MTLFunctionRef function = library.newFunctionWithName(name);
    if (function == nullptr)
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", name);
    return function;
}

// Prints the text in pieces of at most 1023 characters, dropping blank lines. A line of 2500
// characters comes out as 1023, 1023 and 454. The explicit length means the text needs no
// terminator.
void PrintConsoleLines(const char* text, size_t length)
{
    constexpr size_t kMaximumLine = 1023;
    size_t at = 0;
    while (at < length)
    {
        while (at < length && (text[at] == '\n' || text[at] == '\r'))
            ++at;
        size_t end = at;
        while (end < length && text[end] != '\n' && text[end] != '\r' && end - at < kMaximumLine)
            ++end;
        if (end > at)
            PrintConsole("%.*s\n", int(end - at), text + at);
        at = end;
    }
}
