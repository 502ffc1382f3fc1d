/*
 * These tests feed hand-built program data and raw shader text to the Metal program code and check
 * what it parses, compiles, caches and prints. ProgramData and HeaderlessData lay out the bytes
 * through PutWord, and the fixture's Create turns them into an owned program on the test device.
 * That device counts compiled libraries across a whole test, so the expected counts add up from
 * one program to the next. LogCapture collects the console text for the tests that check messages.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Holds a vertex and a fragment function, so one text serves both stages and the entry name alone
// decides which is found. As a char array it includes the closing zero, hence the sizeof(kSource)
// - 1 wherever a length is passed.
const char kSource[] = "vertex float4 vert(uint id [[vertex_id]]) { return float4(0); }\nfragment half4 frag() { return half4(0); }\n";

void PutWord(std::vector<uint8_t>& data, uint32_t word)
{
    // Lowest byte first, whatever the host's byte order: 0xF00DCAFE becomes FE CA 0D F0.
    for (int i = 0; i < 4; ++i)
        data.push_back(uint8_t(word >> (8 * i)));
}

// Program data with a header of the version given (words 16 to 28: partition, winding,
// factor, patches per group; word 32 from version 2 on), then the entry name, then the source.
std::vector<uint8_t> ProgramData(uint32_t version, const std::string& entry, const std::string& source, uint32_t factor = 0, uint32_t patches = 0, uint32_t word32 = 0)
{
    std::vector<uint8_t> data;
    // Nine words from version 2 on, eight before. The entry name follows directly, so this is also
    // its offset.
    uint32_t headerSize = version >= 2 ? 36 : 32;
    PutWord(data, kMetalProgramMagic);
    PutWord(data, headerSize);
    PutWord(data, version);
    // The extra 1 is the entry name's closing zero: "vert" in version 2 puts the source at 36 + 4
    // + 1 = 41.
    PutWord(data, headerSize + uint32_t(entry.size()) + 1);
    // Partition mode and winding are both 1 rather than 0, so a header that was really read
    // differs from a defaulted one.
    PutWord(data, 1);
    PutWord(data, 1);
    PutWord(data, factor);
    PutWord(data, patches);
    // A version 1 header ends at byte 32, so the entry name begins where version 2 keeps its ninth
    // word.
    if (version >= 2)
        PutWord(data, word32);
    data.insert(data.end(), entry.begin(), entry.end());
    data.push_back(0);
    data.insert(data.end(), source.begin(), source.end());
    return data;
}

// The layout without the magic: a source offset, the zero-ended entry name at byte 4, then the
// source. For "frag" the first word is 4 + 4 + 1 = 9, which cannot be mistaken for the magic.
std::vector<uint8_t> HeaderlessData(const std::string& entry, const std::string& source)
{
    std::vector<uint8_t> data;
    PutWord(data, uint32_t(4 + entry.size() + 1));
    data.insert(data.end(), entry.begin(), entry.end());
    data.push_back(0);
    data.insert(data.end(), source.begin(), source.end());
    return data;
}

class GpuProgramMetalTest : public MetalTest
{
protected:
    // Takes ownership of the raw pointer the factory returns. The data pointer may be null when
    // the vector is empty, with a size of 0.
    std::unique_ptr<GpuProgramMetal> Create(int type, const std::vector<uint8_t>& data)
    {
        return std::unique_ptr<GpuProgramMetal>(CreateGpuProgramMetal(Context(), type, data.data(), data.size()));
    }
    MetalProgramContext Context() { return MetalProgramContext{device.get(), tessellation}; }
    // Read by Context() at each call, so a test has to set it before it creates the program.
    bool tessellation = false;
};
}

TEST_F(GpuProgramMetalTest, ProgramDataWithAndWithoutItsHeader)
{
    std::unique_ptr<GpuProgramMetal> headerless = Create(kGpuProgramMetalFragment, HeaderlessData("frag", kSource));
    EXPECT_TRUE(headerless->IsSupported());
    EXPECT_EQ(headerless->GetEntryName(), "frag");
    EXPECT_EQ(headerless->GetSource(), kSource);
    // The magic is filled in although the data has none; version 0 is what marks the headerless
    // form, since the struct's own default is 2.
    EXPECT_EQ(headerless->GetHeader().magic, kMetalProgramMagic);
    EXPECT_EQ(headerless->GetHeader().version, 0u);
    EXPECT_EQ(headerless->GetHeader().tessellationPartitionMode, 0u);
    EXPECT_EQ(headerless->GetMetalStage(), 2u);
    EXPECT_EQ(headerless->m_ProgramKind, 2);
    EXPECT_EQ(headerless->m_SecondKind, 2);

    std::unique_ptr<GpuProgramMetal> version1 = Create(kGpuProgramMetalVertex, ProgramData(1, "vert", kSource));
    EXPECT_TRUE(version1->IsSupported());
    EXPECT_EQ(version1->GetHeader().version, 1u);
    EXPECT_EQ(version1->GetHeader().tessellationBufferIndex, 0u) << "word 32 is the source's first byte here";
    EXPECT_EQ(version1->GetHeader().tessellationWinding, 1u);
    EXPECT_EQ(version1->GetMetalStage(), 1u);
    EXPECT_EQ(Create(kGpuProgramMetalVertex, ProgramData(2, "vert", kSource, 0, 0, 11))->GetHeader().tessellationBufferIndex, 11u);
}

TEST_F(GpuProgramMetalTest, DataWithoutSourceGivesAProgramThatIsNotFailed)
{
    // With an empty source the source offset, 41, equals the data's size, which counts as no
    // source.
    std::vector<uint8_t> beyond = ProgramData(2, "vert", "");
    std::vector<uint8_t> shortHeader = ProgramData(2, "vert", kSource);
    // 20 bytes keep the magic but cut the header off before its end.
    shortHeader.resize(20);
    std::vector<uint8_t> farEntry = ProgramData(2, "vert", kSource);
    // Overwrites the two low bytes of the entry-name offset, turning 36 into 65535, far past the
    // end of the data.
    farEntry[4] = 0xFF;
    farEntry[5] = 0xFF;
    // {1, 2} is too short even for one word. The headerless case again has its source offset, 9,
    // at the very end.
    const std::vector<uint8_t> cases[] = {{}, {1, 2}, beyond, shortHeader, farEntry, HeaderlessData("frag", "")};
    for (const std::vector<uint8_t>& data : cases)
    {
        SCOPED_TRACE(data.size());
        LogCapture log;
        std::unique_ptr<GpuProgramMetal> program = Create(kGpuProgramMetalFragment, data);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->IsSupported());
        EXPECT_TRUE(program->GetSource().empty());
        EXPECT_TRUE(program->GetEntryName().empty());
        // The device is shared by the whole loop, so 0 here also covers the cases before this one.
        EXPECT_EQ(device->LibrariesCompiled(), 0u);
    }
}

TEST_F(GpuProgramMetalTest, FunctionsAreCompiledOncePerRemapKey)
{
    std::unique_ptr<GpuProgramMetal> program = Create(kGpuProgramMetalFragment, ProgramData(2, "frag", kSource));
    // Creation itself asks for the identity key, which is the first of the two libraries this test
    // expects.
    EXPECT_EQ(device->LibrariesCompiled(), 1u);
    MTLFunctionRef identity = program->GetFunction(kMetalIdentityRemapKey);
    EXPECT_NE(identity, nullptr);
    EXPECT_EQ(device->LibrariesCompiled(), 1u) << "the identity function came at creation";
    // The high half 10234567 swaps colour outputs 0 and 1; the vertex input half stays in identity
    // order.
    MTLFunctionRef remapped = program->GetFunction(0x1023456701234567ull);
    EXPECT_NE(remapped, nullptr);
    EXPECT_EQ(program->GetFunction(0x1023456701234567ull), remapped);
    EXPECT_EQ(device->LibrariesCompiled(), 2u);
    EXPECT_EQ(program->GetCachedFunctionCount(), 2u);
}

TEST_F(GpuProgramMetalTest, OnlyOtherKeysAddTheRemapDefines)
{
    struct Case
    {
        uint64_t key;
        const char* defines;
    };
    // Each digit of a half becomes one array element, read from the left: the low half 01234576
    // gives {0,1,2,3,4,5,7,6}. The last key repeats digits, and they come through as they are.
    const Case cases[] = {
        {kMetalIdentityRemapKey, nullptr},
        // Slot 0 of each half is its most significant nibble.
        {0x0123456701234576ull, "#define XLT_REMAP_I {0,1,2,3,4,5,7,6}\n#define XLT_REMAP_O {0,1,2,3,4,5,6,7}\n"},
        {0x1023456701234567ull, "#define XLT_REMAP_I {0,1,2,3,4,5,6,7}\n#define XLT_REMAP_O {1,0,2,3,4,5,6,7}\n"},
        {0x2223456771234567ull, "#define XLT_REMAP_I {7,1,2,3,4,5,6,7}\n#define XLT_REMAP_O {2,2,2,3,4,5,6,7}\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        MTLLibraryRef library = CompileMetalLibrary(*device, kSource, sizeof(kSource) - 1, c.key);
        ASSERT_NE(library, nullptr);
        // The identity key must leave the text untouched, while other keys put both defines in
        // front, even when only one half differs.
        if (c.defines == nullptr)
            EXPECT_EQ(library->Source(), kSource);
        else
            EXPECT_EQ(library->Source(), std::string(c.defines) + kSource);
    }
}

TEST_F(GpuProgramMetalTest, FastMathIsOffWhereverTheTextNamesTheSwitch)
{
    // The switch is found by plain text search, so it works inside a comment as well as in a
    // define. The last text has no function at all and still yields a library.
    const char* sources[] = {"fragment half4 f() {}", "// NUVRO_DISABLE_FASTMATH\nfragment half4 f() {}", "#define NUVRO_DISABLE_FASTMATH 1\n"};
    const bool fastMath[] = {true, false, false};
    for (size_t i = 0; i < std::size(sources); ++i)
    {
        SCOPED_TRACE(sources[i]);
        MTLLibraryRef library = CompileMetalLibrary(*device, sources[i], std::strlen(sources[i]), kMetalIdentityRemapKey);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->Options().fastMathEnabled, fastMath[i]);
    }
}

TEST_F(GpuProgramMetalTest, FailuresPrintAndAreTriedAgain)
{
    LogCapture log;
    // The text compiles but has no function of this name, so one library is counted and the
    // program is marked failed.
    std::unique_ptr<GpuProgramMetal> missing = Create(kGpuProgramMetalFragment, ProgramData(2, "absent", kSource));
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_NE(log.ConsoleText().find("Metal: Failed to get shader entry point 'absent'\n"), std::string::npos);

    // Starts with two line breaks, has a run of three in the middle and no break at the end, to
    // exercise the console printing.
    const std::string broken = "\n\n#error bad token\nfragment half4 frag() {}\n\n\nline two";
    std::unique_ptr<GpuProgramMetal> failing = Create(kGpuProgramMetalFragment, ProgramData(2, "frag", broken));
    EXPECT_FALSE(failing->IsSupported());
    EXPECT_EQ(failing->GetFunction(kMetalIdentityRemapKey), nullptr);
    // One library for the missing entry, one for creating the broken program and one for the
    // repeated request make 3.
    EXPECT_EQ(device->LibrariesCompiled(), 3u) << "a failed key compiles again";
    const std::string& console = log.ConsoleText();
    // The run of three breaks before "line two" is printed as one, and the last line gets a break
    // of its own.
    EXPECT_NE(console.find("bad token\n\n\n#error bad token\nfragment half4 frag() {}\nline two\n"), std::string::npos) << console;

    log.Clear();
    std::unique_ptr<GpuProgramMetal> warned = Create(kGpuProgramMetalFragment, ProgramData(2, "frag", "#warning careful\nfragment half4 frag() {}"));
    EXPECT_TRUE(warned->IsSupported()) << "warnings still give the function";
    EXPECT_NE(log.ConsoleText().find("careful"), std::string::npos);
}

TEST_F(GpuProgramMetalTest, TessellatedVertexProgramsLearnTheirPatch)
{
    tessellation = true;
    struct Case
    {
        const char* patch;
        uint32_t factor, patches;
        uint32_t expectedFactor, expectedPatches;
        int64_t controlPoints;
    };
    // A factor of 0 becomes 64 and 7 becomes 8, while 16 stays. Patches left at 0 come out as 32
    // divided by the control points, rounded down: 32 / 3 = 10 and 32 / 4 = 8. A given 5 is kept,
    // and 0 control points give 0 patches.
    const Case cases[] = {
        {"[[patch(triangle, 3)]]", 0, 0, 64, 10, 3},
        {"[[patch(quad, 4)]]", 7, 0, 8, 8, 4},
        {"[[patch(triangle, 3)]]", 16, 5, 16, 5, 3},
        {"[[patch(quad, 0)]]", 0, 0, 64, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.patch);
        // The program data names only "domain"; the kernel has to be picked up by its fixed name
        // from the same library.
        std::string source = std::string(c.patch) + "\nvertex float4 domain() {}\nkernel void patchKernel() {}\n";
        std::unique_ptr<GpuProgramMetal> program = Create(kGpuProgramMetalVertex, ProgramData(2, "domain", source, c.factor, c.patches));
        EXPECT_EQ(program->GetHeader().maxTessellationFactor, c.expectedFactor);
        EXPECT_EQ(program->GetHeader().patchesPerThreadgroup, c.expectedPatches);
        EXPECT_EQ(program->GetControlPointsPerPatch(), c.controlPoints);
        ASSERT_NE(program->GetPatchKernel(), nullptr);
        EXPECT_EQ(program->GetPatchKernel()->name(), "patchKernel");
        // The member starts at 0, so 1, Metal's per-patch step function, shows that creation set
        // it.
        EXPECT_EQ(program->GetTessellationFactorStepFunction(), 1u);
    }
    // The text still carries a patch attribute, but without tessellation in the context it is not
    // looked at and the control points keep their default of -1.
    tessellation = false;
    std::unique_ptr<GpuProgramMetal> untessellated = Create(kGpuProgramMetalVertex, ProgramData(2, "domain", "[[patch(quad, 4)]]\nvertex float4 domain() {}\n"));
    EXPECT_EQ(untessellated->GetControlPointsPerPatch(), -1);
    EXPECT_EQ(untessellated->GetPatchKernel(), nullptr);
}

TEST_F(GpuProgramMetalTest, TheDeviceMakesItsOwnProgramsFromSource)
{
    GpuProgramMetal program;
    // This path takes the Metal stage, 1 for vertex and 2 for fragment, instead of the program
    // types 23 and 24.
    EXPECT_TRUE(program.CreateFromSource(Context(), 1, kSource, sizeof(kSource) - 1, "vert"));
    EXPECT_EQ(program.m_ProgramKind, 1);
    LogCapture log;
    GpuProgramMetal other;
    // A missing entry function is reported through the return value alone here; with program data
    // the same failure clears IsSupported.
    EXPECT_FALSE(other.CreateFromSource(Context(), 2, kSource, sizeof(kSource) - 1, "mtlClearFragmentShader"));
    EXPECT_TRUE(other.IsSupported()) << "the device's own programs are not marked failed";
}
