/*
 * Checks the capability queries against a capability record that the tests fill by hand, using the
 * real format tables. Bit n of formatUsage[format] means that the format supports usage n; SetUp
 * clears all these bits, and Allow sets the ones a test needs. Expected answers therefore follow
 * from the bits set in the test plus the fixed tables. The last test works without the fixture and
 * listens to the registration of the script calls.
 */
#include "Runtime/Shaders/Bindings/GraphicsCapsBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
// Picked for what the tables hold: 4 has different linear and sRGB formats, 18 has no sRGB one,
// and 10 is compressed and has a fallback format.
constexpr TextureFormat kRGBA32 = 4;
constexpr TextureFormat kRFloat = 18;
constexpr TextureFormat kDXT1 = 10;
constexpr RenderTextureFormat kRenderARGB32 = 0;

class GraphicsCapsBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGfxDeviceServices();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        ResetGraphicsCaps();
        // No format supports anything from here on, so each true answer comes from a bit the test
        // set itself.
        std::memset(caps().formatUsage, 0, sizeof(caps().formatUsage));
    }
    void TearDown() override
    {
        ResetGraphicsCaps();
        ResetGfxDeviceServices();
    }
    static GraphicsCaps& caps() { return GetGraphicsCaps(); }
    // Adds bits and never clears any: usages {0, 1} set 0x3 on top of what is there.
    static void Allow(GraphicsFormat format, std::initializer_list<int> usages)
    {
        for (int usage : usages)
            caps().formatUsage[format] |= 1u << usage;
    }
};

TEST_F(GraphicsCapsBindingsTest, PlainReadsOfTheRecord)
{
    // 511.9 tells truncation from rounding, which would give 512.
    caps().videoMemoryMB = 511.9f;
    caps().rendererString = "Test Renderer";
    caps().maxTextureSize = 4096;
    EXPECT_EQ(511, SystemInfo::GetGraphicsMemorySize());
    EXPECT_EQ("Test Renderer", SystemInfo::GetGraphicsDeviceName());
    EXPECT_EQ(4096, SystemInfo::GetMaxTextureSize());
    EXPECT_EQ(GetShaderLevel(caps().shaderCaps), SystemInfo::GetGraphicsShaderLevel());

    // Does not fit an int, so the query answers 0 instead of converting it.
    caps().videoMemoryMB = 1e20f;
    EXPECT_EQ(0, SystemInfo::GetGraphicsMemorySize());

    // Only values above 0 count as support; -1 is treated like 0.
    for (int support : {-1, 0, 1, 2})
    {
        caps().renderTextureSupport = support;
        EXPECT_EQ(support > 0, SystemInfo::SupportsImageEffects()) << support;
    }
}

TEST_F(GraphicsCapsBindingsTest, IsFormatSupportedByUsage)
{
    const GraphicsFormat rgba = GetTextureFormatTable()[kRGBA32].linear;
    // With the none format every row below would be refused for that reason, and the bits would
    // not be tested at all.
    ASSERT_NE(kFormatNone, rgba);

    // Format 0 is never supported.
    for (int usage = 0; usage < 20; ++usage)
        EXPECT_FALSE(SystemInfo::IsFormatSupported(kFormatNone, usage)) << usage;

    // The format stands for both a legacy texture format and a legacy render-texture format, as
    // the true rows for usages 0 and 4 require. So the allowed bits alone decide each row.
    struct Case
    {
        std::vector<int> allowed;
        int usage;
        bool expected;
    } cases[] = {
        {{4}, 4, false},      // a render usage also needs usage 3
        {{3, 4}, 4, true},
        {{1}, 1, false},      // the sample usages also need usage 0
        {{0, 1}, 1, true},
        {{0}, 0, true},
        {{5}, 5, true},       // plain: the exact test alone
        {{13}, 13, true},
        {{}, 13, false},
    };
    for (const Case& c : cases)
    {
        // Allow only adds bits, so without this the rows would build on each other and a row
        // expecting false could pass the query.
        std::memset(caps().formatUsage, 0, sizeof(caps().formatUsage));
        for (int usage : c.allowed)
            Allow(rgba, {usage});
        EXPECT_EQ(c.expected, SystemInfo::IsFormatSupported(rgba, c.usage)) << c.usage;
    }
}

TEST_F(GraphicsCapsBindingsTest, NativeTextureAndRenderTextureFormats)
{
    const GraphicsFormat renderFormat = GetRenderTextureFormatTable()[kRenderARGB32].linear;
    EXPECT_FALSE(SystemInfo::HasRenderTextureNative(kRenderARGB32));
    Allow(renderFormat, {3});
    EXPECT_TRUE(SystemInfo::HasRenderTextureNative(kRenderARGB32));
    // Valid numbers run from 0 to 28, so -1 and 29 are the nearest ones outside.
    EXPECT_FALSE(SystemInfo::HasRenderTextureNative(-1));
    EXPECT_FALSE(SystemInfo::HasRenderTextureNative(29));

    const GraphicsFormat rgba = GetTextureFormatTable()[kRGBA32].linear;
    EXPECT_FALSE(SystemInfo::SupportsTextureFormatNative(kRGBA32));
    Allow(rgba, {0});
    EXPECT_TRUE(SystemInfo::SupportsTextureFormatNative(kRGBA32));

    // A compressed format counts only when supported itself, never through its fallback.
    const GraphicsFormat dxt = GetTextureFormatTable()[kDXT1].linear;
    const GraphicsFormat dxtFallback = GetGraphicsFormatDesc(dxt).fallbackFormat;
    ASSERT_TRUE(IsCompressedFormat(dxt));
    // The order matters: the fallback gets its bit while the format itself has none. If a fallback
    // were accepted for compressed formats, the next check would already see true.
    Allow(dxtFallback, {0});
    EXPECT_FALSE(SystemInfo::SupportsTextureFormatNative(kDXT1));
    Allow(dxt, {0});
    EXPECT_TRUE(SystemInfo::SupportsTextureFormatNative(kDXT1));
    EXPECT_FALSE(SystemInfo::SupportsTextureFormatNative(66));
}

TEST_F(GraphicsCapsBindingsTest, GraphicsFormatOfATextureFormat)
{
    const GraphicsFormatPair rgba = GetTextureFormatTable()[kRGBA32];
    EXPECT_EQ(rgba.linear, GraphicsFormatUtility::GetGraphicsFormat(kRGBA32, false));
    EXPECT_EQ(rgba.srgb, GraphicsFormatUtility::GetGraphicsFormat(kRGBA32, true));
    // If the two formats were equal, the checks above could not show that the flag makes a
    // difference.
    EXPECT_NE(rgba.linear, rgba.srgb);

    // Fixes the premise first: there is no sRGB format in the table, so asking for one must give
    // the linear format.
    ASSERT_EQ(kFormatNone, GetTextureFormatTable()[kRFloat].srgb);
    EXPECT_EQ(GraphicsFormatUtility::GetGraphicsFormat(kRFloat, false), GraphicsFormatUtility::GetGraphicsFormat(kRFloat, true));
    EXPECT_NE(kFormatNone, GraphicsFormatUtility::GetGraphicsFormat(kRFloat, true));
    EXPECT_EQ(kFormatNone, GraphicsFormatUtility::GetGraphicsFormat(-3, true));
}

TEST_F(GraphicsCapsBindingsTest, FormatQueriesFollowTheTablesAndAnswerNoneOutsideThem)
{
    struct TableCase { TextureFormat format; GraphicsFormat linear, sRGB; };
    // Each row is a texture format, its linear and its sRGB answer. Formats 35 and 40 lie within
    // the range but have no graphics format, while 66, -1 and 1 << 30 lie outside it; both kinds
    // answer 0. Format 1 answers 54 either way.
    const TableCase table[] = {
        {4, 8, 4}, {1, 54, 54}, {35, 0, 0}, {40, 0, 0}, {34, 118, 119}, {65, 124, 123}, {66, 0, 0}, {-1, 0, 0}, {1 << 30, 0, 0},
    };
    for (const TableCase& c : table)
    {
        EXPECT_EQ(c.linear, GraphicsFormatUtility::GetGraphicsFormat(c.format, false)) << c.format;
        EXPECT_EQ(c.sRGB, GraphicsFormatUtility::GetGraphicsFormat(c.format, true)) << c.format;
    }

    struct CompressedCase { TextureFormat format; bool compressed; };
    // Naming the type in the first element is enough for the whole list to take it. Formats 66 and
    // -5 show that numbers outside the table answer false.
    for (const CompressedCase& c : {CompressedCase{13, false}, {63, false}, {34, true}, {65, true}, {10, true}, {66, false}, {-5, false}})
        EXPECT_EQ(c.compressed, GraphicsFormatUtility::IsCompressedTextureFormat(c.format)) << c.format;

    // Graphics formats 4 and 8 are the sRGB and linear answers for texture format 4 in the table
    // above.
    EXPECT_TRUE(GraphicsFormatUtility::IsSRGBFormat(4));
    EXPECT_FALSE(GraphicsFormatUtility::IsSRGBFormat(8));
    EXPECT_EQ(GetRenderTextureFormatFromGraphicsFormat(8), GraphicsFormatUtility::GetRenderTextureFormat(8));
    // Numbers without a descriptor are read nowhere.
    for (GraphicsFormat outside : {-1, kGraphicsFormatCount, 1 << 30, INT32_MIN})
    {
        // Without a range check, numbers such as INT32_MIN would index far outside the
        // descriptors.
        EXPECT_FALSE(GraphicsFormatUtility::IsSRGBFormat(outside)) << outside;
        EXPECT_EQ(0, GraphicsFormatUtility::GetRenderTextureFormat(outside)) << outside;
    }
}

// The observer is a plain function without a context argument of its own, so it finds the list
// through this pointer. It points to a local of the test and is valid only while that test runs.
std::vector<std::string>* s_Heard = nullptr;
// Uses s_Heard without a check, so the pointer has to be set for as long as this observer is
// installed.
void Hear(const char* name, const void*)
{
    s_Heard->push_back(name);
}

TEST(GraphicsCapsBindings, RegistersEveryInternalCall)
{
    std::vector<std::string> heard;
    s_Heard = &heard;
    AddInternalCallObserver(&Hear);
    // Called directly, not through the registrar, so no script runtime has to start. The observer
    // must already be in place, as it is told about calls while they are registered.
    RegisterGraphicsCapsInternalCalls();
    // Removed before the pointer is cleared; a later registration would otherwise make Hear follow
    // a null pointer.
    ClearInternalCallObservers();
    s_Heard = nullptr;

    for (const char* name : {"NuvroEngine.SystemInfo::GetGraphicsMemorySize", "NuvroEngine.SystemInfo::IsFormatSupported",
                             "NuvroEngine.SystemInfo::SupportsTextureFormatNative",
                             "NuvroEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat",
                             "NuvroEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat",
                             "NuvroEngine.Experimental.Rendering.GraphicsFormatUtility::GetRenderTextureFormat",
                             "NuvroEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat"})
        EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), name)) << name;
    // Eight SystemInfo queries and four format ones. The total catches a call that is added or
    // lost without being among the names checked above.
    EXPECT_EQ(12u, heard.size());
}
} // namespace
