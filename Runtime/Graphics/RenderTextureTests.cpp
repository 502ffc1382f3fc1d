/*
 * Drives render textures from construction through creation, use, release and storage on a
 * recording device, and checks the object's state, the device calls and the log messages it
 * leaves. The fixture resets the capabilities and registries before a test, so a test shapes its
 * conditions by changing the global capabilities and then calling Create, which accepts, corrects
 * or refuses the descriptor. Many tests are tables of captureless lambdas, run in a loop with a
 * fresh log capture per row so that messages cannot leak between rows. The last part works on the
 * serialized bytes, which reach the descriptor without passing through the setters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/ObjectSerialization.h"

namespace
{
using RenderTextureTest = RenderTargetTest;

// A device that refuses every render-texture size.
class SizeRefusingDevice : public UploadRecordingDevice
{
public:
    // Both arguments are ignored, so shrinking a request never helps and Create can stop only at
    // its own lower limit.
    bool IsRenderTextureSizeSupported(int, int) const override { return false; }
};

TEST_F(RenderTextureTest, NewTextureHasDefaultsAndIsCreatedOnlyOnRequest)
{
    // Made directly, since MakeRenderTexture would overwrite the default width and height with its
    // arguments.
    RenderTexture* texture = Make<RenderTexture>();
    const RenderTextureDesc& desc = texture->GetDesc();
    EXPECT_EQ(desc.width, 256);
    EXPECT_EQ(desc.height, 256);
    EXPECT_EQ(desc.antiAliasing, 1);
    EXPECT_EQ(desc.depthFormat, 2);
    EXPECT_EQ(desc.dimension, kTexDim2D);
    EXPECT_TRUE(texture->GetAutoGenerateMips());
    EXPECT_EQ(texture->GetSettings().m_WrapU, kTexWrapClamp);
    EXPECT_FALSE(texture->IsCreated());
    // Constructing the object and reading its descriptor must not touch the device; the first
    // colour surface is requested by Create below.
    EXPECT_EQ(m_Device.CountCalls("CreateColorSurfacePlatform"), 0);

    EXPECT_TRUE(texture->Create());
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_TRUE(texture->Create()) << "creating a created texture succeeds";
    // Both surfaces of one texture lead back to it, so code that holds only a bound colour or
    // depth surface can find the owner.
    EXPECT_EQ(RenderTexture::FindBySurface(texture->GetColorSurface()), texture);
    EXPECT_EQ(RenderTexture::FindBySurface(texture->GetDepthSurface()), texture);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);

    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    // Whatever GetColorSurface returns after the release, the registry must no longer lead from it
    // to this texture.
    EXPECT_EQ(RenderTexture::FindBySurface(texture->GetColorSurface()), nullptr);
    // The total covers all created render textures; this test made just one, so its release brings
    // the total back to zero.
    EXPECT_EQ(GetRenderTextureMemoryBytes(), 0u);
}

TEST_F(RenderTextureTest, SettersAreRefusedOnceCreated)
{
    RenderTexture* texture = MakeRenderTexture(128, 128);
    ASSERT_TRUE(texture->Create());
    struct Case
    {
        void (*set)(RenderTexture&);
        // A null message marks the setters that compare with the held value first and stay silent
        // when nothing would change.
        const char* message;  // null: no message, the value equals the one held
    };
    // Not every setter has that shortcut. The texture is 128 wide, yet SetWidth(128) still reports
    // an error, while SetDepthFormat(2) and SetAntiAliasing(1), which also repeat held values, log
    // nothing.
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetWidth(128); }, "Setting width of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetHeight(64); }, "Setting height of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetFormat(0); }, "Setting color format of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetDepthFormat(2); }, nullptr},
        {[](RenderTexture& t) { t.SetDepthFormat(0); }, "Setting depth format of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(1); }, nullptr},
        {[](RenderTexture& t) { t.SetAntiAliasing(4); }, "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetMipMap(false); }, "Setting mipmap mode of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetDimension(4); }, "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetRenderTextureDescriptor(RenderTextureDesc()); }, "Setting render texture desc of already created render texture is not supported!"},
    };
    for (const Case& c : cases)
    {
        // A new capture per row is what lets the checks below demand an empty log or exactly one
        // record.
        LogCapture capture;
        c.set(*texture);
        if (c.message == nullptr)
            EXPECT_TRUE(capture.Records().empty());
        else
        {
            // This has to be an ASSERT: the next two lines index record 0, which would be out of
            // bounds if nothing was logged.
            ASSERT_EQ(capture.Records().size(), 1u) << c.message;
            EXPECT_EQ(capture.Records()[0].message, c.message);
            EXPECT_EQ(capture.Records()[0].instanceID, texture->GetInstanceID());
        }
    }
    // A refused setter must leave the descriptor alone: the height stays 128 after SetHeight(64)
    // and the depth format stays 2 after SetDepthFormat(0).
    EXPECT_EQ(texture->GetDesc().width, 128);
    EXPECT_EQ(texture->GetDesc().height, 128);
    EXPECT_EQ(texture->GetDesc().depthFormat, 2);
}

TEST_F(RenderTextureTest, InvalidValuesAreRefusedBeforeTheCreatedTest)
{
    // This texture is never created, so the messages below come from the checks on the values
    // themselves and not from the refusal to change a created texture.
    RenderTexture* texture = MakeRenderTexture(64, 64);
    struct Case
    {
        void (*set)(RenderTexture&);
        const char* message;
    };
    // Formats 29 and -1 probe both ends of the range. The last row first turns the texture into a
    // cube, for which multisampled binding is refused; it leaves the texture a cube, so a row
    // added after it would start from that state.
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetFormat(29); }, "Invalid RenderTextureFormat!"},
        {[](RenderTexture& t) { t.SetFormat(-1); }, "Invalid RenderTextureFormat!"},
        {[](RenderTexture& t) { t.SetDepthFormat(3); }, "Invalid DepthBufferFormat!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(0); }, "Invalid antiAliasing value (must be at least 1)"},
        {[](RenderTexture& t) { t.SetDimension(7); }, "Setting unsupported RenderTexture dimension 7 (only 2D, Cube, 3D, 2DArray, CubeArray are supported)"},
        {[](RenderTexture& t) { t.SetDimension(4), t.SetBindTextureMS(true); }, "Invalid operation for this texture type"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        c.set(*texture);
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    }
    // The refused values were not stored: format, depth format and sample count still hold their
    // defaults.
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_FALSE(texture->IsBoundMultisampled());
}

TEST_F(RenderTextureTest, SizeChecksAgainstTheLargestRenderTexture)
{
    // With a limit of 256, a 300x200 request, which is not a power of two, is refused, while
    // 1024x512 is halved twice, through 512x256 to 256x128, and succeeds. Both sides are halved
    // together, so the aspect ratio is kept.
    GetGraphicsCaps().maxRenderTextureSize = 256;
    RenderTexture* tooLarge = MakeRenderTexture(300, 200);
    {
        LogCapture capture;
        EXPECT_FALSE(tooLarge->Create());
        EXPECT_TRUE(capture.Contains("RenderTexture.Create failed: requested size is too large."));
    }
    RenderTexture* halved = MakeRenderTexture(1024, 512);
    EXPECT_TRUE(halved->Create());
    // The reduced size is written back to the descriptor, so callers that read the width after
    // Create see the real size and not the one they asked for.
    EXPECT_EQ(halved->GetDesc().width, 256);
    EXPECT_EQ(halved->GetDesc().height, 128);
    EXPECT_EQ(halved->GetColorSurface()->width, 256);

    // Halving 8x8 twice would give 2x2, which fits a limit of 3, but a limit this small is itself
    // an error with its own message.
    GetGraphicsCaps().maxRenderTextureSize = 3;
    LogCapture capture;
    EXPECT_FALSE(MakeRenderTexture(8, 8)->Create());
    EXPECT_TRUE(capture.Contains("RenderTexture.Create failed: maxRenderTextureSize(3) is too small"));
}

TEST_F(RenderTextureTest, HalvingStopsWhenTheDeviceRefusesTheSmallestSize)
{
    SizeRefusingDevice refusing;
    // The device is a local of this test, so the fixture's device has to be current again before
    // the test returns.
    SetGfxDevice(&refusing);
    RenderTexture* texture = MakeRenderTexture(64, 64);
    LogCapture capture;
    EXPECT_FALSE(texture->Create());
    EXPECT_TRUE(capture.Contains("RenderTexture.Create failed: requested size is too large."));
    // The refused attempts run 64, 32, 16, 8, 4 and end there. The descriptor keeps the last size
    // tried, even though creation failed.
    EXPECT_EQ(texture->GetDesc().width, 4);
    EXPECT_FALSE(texture->IsCreated());
    // The texture is destroyed while the device it was used with is still current and alive.
    // Removing it from m_Created keeps the fixture's list from holding a destroyed object. The
    // checks above are EXPECTs, so a failing one still reaches this cleanup.
    Object::DestroyPersistentAware(texture);
    m_Created.pop_back();
    SetGfxDevice(&m_Device);
}

TEST_F(RenderTextureTest, CubesAreSquaredOnLoadAndCheckedOnCreate)
{
    // The helper is not used because it calls OnLoaded before the size is set; here the 64x32 cube
    // descriptor must be in place first, so that OnLoaded can raise the height to 64.
    RenderTexture* loaded = Make<RenderTexture>();
    RenderTextureDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.dimension = kTexDimCUBE;
    loaded->SetRenderTextureDescriptor(desc);
    loaded->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(loaded->GetDesc().height, 64);
    EXPECT_TRUE(loaded->Create());
    EXPECT_EQ(loaded->GetImageCount(), 6);

    RenderTexture* setLater = MakeRenderTexture(64, 64);
    setLater->SetDimension(kTexDimCUBE);
    // The load step has already run, so nothing squares this cube and the mismatch of 64 and 32
    // remains for Create to refuse.
    setLater->SetHeight(32);
    LogCapture capture;
    EXPECT_FALSE(setLater->Create());
    EXPECT_TRUE(capture.Contains("RenderTexture.Create failed: cube maps must be power of two and width must match height"));
}

TEST_F(RenderTextureTest, CreationChecksByKindTable)
{
    struct Case
    {
        const char* name;
        // Takes the capabilities as well as the texture, because a refusal can come from the
        // descriptor, from the device or from both together.
        void (*prepare)(RenderTexture&, GraphicsCaps&);
        // True for the rows where Create logs a message but corrects the descriptor and goes on.
        bool created;
        const char* message;
    };
    // Several rows lean on defaults. "volume with depth" changes only the dimension, as a new
    // texture already has depth format 2; the next row removes that depth buffer but picks a depth
    // colour format and gets the same refusal. "cube array" fails with the capabilities exactly as
    // ResetCaps leaves them.
    const Case cases[] = {
        {"npot without support", [](RenderTexture& t, GraphicsCaps& c) { t.SetWidth(100), c.npotRenderTextureSupport = 0; }, false,
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"cube without support", [](RenderTexture& t, GraphicsCaps& c) { t.SetDimension(4), c.hasRenderToCubemap = false; }, false, "RenderTexture.Create failed: cubemap not supported."},
        {"cube array", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(6); }, false, "RenderTexture.Create failed: CubeArray textures are not supported."},
        {"2D array", [](RenderTexture& t, GraphicsCaps& c) { t.SetDimension(5), c.has2DArrayTextures = false; }, false, "RenderTexture.Create failed: 2DArray textures are not supported."},
        {"volume", [](RenderTexture& t, GraphicsCaps& c) { t.SetDimension(3), c.has3DRenderTextures = false; }, false, "RenderTexture.Create failed: volume texture not supported."},
        {"volume with depth", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(3); }, false, "RenderTexture.Create failed: 3D textures with depth are not supported."},
        {"volume of depth format", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(3), t.SetDepthFormat(0), t.SetFormat(1); }, false,
         "RenderTexture.Create failed: 3D textures with depth are not supported."},
        {"unrenderable format", [](RenderTexture&, GraphicsCaps& c) { c.formatUsage[8] = 0; }, false, "RenderTexture.Create failed: format unsupported - "},
        {"depth request without depth", [](RenderTexture& t, GraphicsCaps&) { t.SetFormat(1), t.SetDepthFormat(0); }, true,
         "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer."},
        {"random write with memoryless colour", [](RenderTexture& t, GraphicsCaps&) { t.SetRandomWrite(true), t.SetMemoryless(kRTMemorylessColor); }, true,
         "RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not compatible, excluding RenderTextureMemoryles.Color."},
    };
    for (const Case& c : cases)
    {
        // The rows edit global capabilities; without this reset, support switched off by one row
        // would make later rows fail for the wrong reason.
        ResetCaps();
        RenderTexture* texture = MakeRenderTexture(64, 64);
        c.prepare(*texture, GetGraphicsCaps());
        LogCapture capture;
        EXPECT_EQ(texture->Create(), c.created) << c.name;
        // The "format unsupported - " row gives only the start of its message, so the text that
        // follows the dash is not checked.
        EXPECT_TRUE(capture.Contains(c.message)) << c.name;
    }
}

TEST_F(RenderTextureTest, CorrectedDescriptorsKeepTheirCorrection)
{
    RenderTexture* depth = MakeRenderTexture(64, 64);
    depth->SetFormat(kRTFormatDepth);
    depth->SetDepthFormat(0);
    {
        LogCapture capture;
        ASSERT_TRUE(depth->Create());
    }
    // Format 1 is the 16 bit depth buffer that Create substitutes for the requested 0; the
    // descriptor holds the substitute, not the request.
    EXPECT_EQ(depth->GetDepthFormat(), 1);
    EXPECT_EQ(depth->GetColorSurface()->flags & kSurfaceCreateNeverUsed, kSurfaceCreateNeverUsed) << "a depth-only texture's colour surface has no storage";
    // With no colour storage to sample, the texture's main ID belongs to the depth surface.
    EXPECT_EQ(depth->GetDepthSurface()->textureID, depth->GetTextureID());

    RenderTexture* randomWrite = MakeRenderTexture(64, 64);
    randomWrite->SetRandomWrite(true);
    randomWrite->SetMemoryless(kRTMemorylessColor);
    LogCapture capture;
    ASSERT_TRUE(randomWrite->Create());
    // The memoryless colour bit must go from both the descriptor and the surface's creation flags;
    // if the two differed, later checks on the descriptor would not match the real storage.
    EXPECT_EQ(randomWrite->GetDesc().memoryless & kRTMemorylessColor, 0u);
    EXPECT_EQ(randomWrite->GetColorSurface()->flags & kSurfaceCreateMemoryless, 0u);
}

TEST_F(RenderTextureTest, SampleCountFollowsWhatTheFormatsSupport)
{
    // Sets the 2x and 4x usage bits but not the 8x bit in every format word, so the request for 8
    // samples below exceeds what the formats offer.
    SetFormatSampleLimit(4);
    struct Case
    {
        int depthFormat;
        int samples;
    };
    // With a depth buffer, 8 requested samples drop to 4. With depth format 0 the expected count
    // stays 8. The depth surface is read in that row too, so Create makes a depth surface object
    // even when no depth buffer is wanted.
    for (const Case c : {Case{2, 4}, Case{1, 4}, Case{0, 8}})
    {
        RenderTexture* texture = MakeRenderTexture(64, 64);
        texture->SetAntiAliasing(8);
        texture->SetDepthFormat(c.depthFormat);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetColorSurface()->samples, c.samples) << c.depthFormat;
        EXPECT_EQ(texture->GetDepthSurface()->samples, c.samples) << c.depthFormat;
    }
    // This device-wide switch outweighs the format bits: although the formats still offer 4
    // samples, the count falls to 1, and a single-sampled colour surface needs no resolve surface.
    GetGraphicsCaps().hasMultiSample = false;
    RenderTexture* noMultisampling = MakeRenderTexture(64, 64);
    noMultisampling->SetAntiAliasing(4);
    ASSERT_TRUE(noMultisampling->Create());
    EXPECT_EQ(noMultisampling->GetColorSurface()->samples, 1);
    EXPECT_EQ(noMultisampling->GetResolveSurface(), nullptr);
}

TEST_F(RenderTextureTest, AntiAliasedColourResolvesIntoTheTextureID)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(texture->Create());
    ASSERT_NE(texture->GetResolveSurface(), nullptr);
    // Shaders sample the texture through its ID, so the ID goes to the single-sampled resolve
    // surface, and the multisampled colour surface is left without a valid one.
    EXPECT_EQ(texture->GetResolveSurface()->textureID, texture->GetTextureID());
    EXPECT_EQ(texture->GetResolveSurface()->samples, 1);
    EXPECT_FALSE(texture->GetColorSurface()->textureID.IsValid());
    EXPECT_FALSE(texture->DepthHasTexture()) << "multisampled depth is not sampleable";

    RenderTexture* noResolve = MakeRenderTexture(64, 64);
    noResolve->SetAntiAliasing(4);
    noResolve->SetFlags(kRTFlagNoResolve, true);
    ASSERT_TRUE(noResolve->Create());
    EXPECT_EQ(noResolve->GetResolveSurface(), nullptr);

    RenderTexture* bound = MakeRenderTexture(64, 64);
    bound->SetAntiAliasing(4);
    bound->SetBindTextureMS(true);
    ASSERT_TRUE(bound->Create());
    // Binding the multisampled data directly makes a resolve pointless, so the colour surface
    // carries the texture's ID itself.
    EXPECT_EQ(bound->GetResolveSurface(), nullptr);
    EXPECT_EQ(bound->GetColorSurface()->textureID, bound->GetTextureID());
    EXPECT_TRUE(bound->IsDepthBoundMultisampled());

    RenderTexture* single = MakeRenderTexture(64, 64);
    ASSERT_TRUE(single->Create());
    EXPECT_TRUE(single->DepthHasTexture());
    // A colour texture with single-sampled depth has two IDs: the main one for colour and a
    // separate one for depth, unlike a depth-only texture, whose depth uses the main ID.
    EXPECT_EQ(single->GetDepthSurface()->textureID, single->GetDepthTextureID());
}

TEST_F(RenderTextureTest, MemorySizeCountsColourMipsDepthAndResolve)
{
    struct Case
    {
        bool mips;
        int depthFormat;
        int antiAliasing;
        uint64_t bytes;
    };
    // One 256x256 level at 4 bytes a pixel is 262144 bytes. Depth format 2 adds the same again and
    // format 1 half of it, 131072. Mipmaps add a third of the level rounded down, 262144 / 3 =
    // 87381, which is one byte more than the exact sum of the smaller levels. Two samples double
    // the colour surface, and the resolve surface adds one more single-sampled level.
    const Case cases[] = {
        {false, 2, 1, 524288},
        {true, 2, 1, 262144 + 87381 + 262144},
        {false, 1, 1, 262144 + 131072},
        {false, 0, 1, 262144},
        {false, 0, 2, 262144 * 2 + 262144},
    };
    uint64_t total = 0;
    for (const Case& c : cases)
    {
        RenderTexture* texture = MakeRenderTexture(256, 256);
        texture->SetMipMap(c.mips);
        texture->SetDepthFormat(c.depthFormat);
        texture->SetAntiAliasing(c.antiAliasing);
        // Memory is counted only while surfaces exist, so a configured but uncreated texture
        // reports zero.
        EXPECT_EQ(texture->GetMemorySize(), 0u);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetMemorySize(), c.bytes) << c.mips << " " << c.depthFormat << " " << c.antiAliasing;
        EXPECT_EQ(texture->GetExtraMemoryBytes(), c.bytes);
        total += c.bytes;
    }
    // The textures of all rows are still created at this point, so the global counter must equal
    // the sum of their sizes.
    EXPECT_EQ(GetRenderTextureMemoryBytes(), total);
}

TEST_F(RenderTextureTest, SurfaceFailureDestroysWhatWasMade)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    // Turned on after the texture object exists and off right after Create, so that the failure
    // hits only the surfaces made by that one call.
    m_Device.SetFailSurfacePlatforms(true);
    LogCapture capture;
    EXPECT_FALSE(texture->Create());
    m_Device.SetFailSurfacePlatforms(false);
    EXPECT_TRUE(capture.Contains("RenderTexture.Create failed"));
    EXPECT_FALSE(texture->IsCreated());
    // Nothing may stay in the memory total after a failed creation, or the counter would drift
    // upwards with repeated failures.
    EXPECT_EQ(GetRenderTextureMemoryBytes(), 0u);
}

TEST_F(RenderTextureTest, GenerateMipsNeedsAColourSurfaceMipsAndManualGeneration)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    texture->SetMipMap(true);
    struct Step
    {
        void (*prepare)(RenderTexture&);
        const char* message;
    };
    // The steps share one texture and must run in this order. The first needs it uncreated, the
    // second creates it with automatic generation still on by default, and the third releases it
    // before changing the mode and creating it again.
    const Step steps[] = {
        {[](RenderTexture&) {}, "RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have a color surface."},
        {[](RenderTexture& t) { t.Create(); },
         "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically (set autoGenerateMips to false to disable that behavior)."},
        {[](RenderTexture& t) { t.Release(), t.SetAutoGenerateMips(false), t.Create(); }, nullptr},
    };
    for (const Step& step : steps)
    {
        step.prepare(*texture);
        // Cleared after the preparation, so the count covers only the GenerateMips call below and
        // not the work done by Create or Release.
        m_Device.ClearCalls();
        LogCapture capture;
        texture->GenerateMips();
        if (step.message != nullptr)
        {
            EXPECT_TRUE(capture.Contains(step.message)) << step.message;
            EXPECT_EQ(m_Device.CountCalls("GenerateMips"), 0);
        }
        else
            EXPECT_EQ(m_Device.CountCalls("GenerateMips"), 1);
    }
    // The levels are 64, 32, 16, 8, 4, 2 and 1.
    EXPECT_EQ(texture->CountMipmaps(), 7);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureWarnsAndLeavesTheBackBufferCurrent)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    // Create is not called here; making the texture active is enough to set up the state that
    // Release has to undo.
    RenderTexture::SetActive(texture);
    ASSERT_EQ(RenderTexture::GetActive(), texture);
    LogCapture capture;
    texture->Release();
    EXPECT_TRUE(capture.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    // The device must not stay bound to surfaces that are being destroyed, so the back buffer
    // takes their place. A null active texture stands for that back buffer.
    EXPECT_EQ(m_Device.GetBoundTargets().color[0], BackColor());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(RenderTextureTest, ReleaseAllReleasesEveryListedTexture)
{
    RenderTexture* first = MakeRenderTexture(32, 32);
    RenderTexture* second = MakeRenderTexture(16, 16);
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(first->IsCreated());
    EXPECT_FALSE(second->IsCreated());
    int listed = 0;
    for (RenderTexture* t = RenderTexture::GetFirstInList(); t != nullptr; t = t->GetNextInList())
        ++listed;
    // Releasing frees the surfaces but keeps the objects in the list, which still links both
    // textures, so they can be created again.
    EXPECT_EQ(listed, 2);
}

TEST_F(RenderTextureTest, GrabPixelsClipsAndRefusesMemorylessSurfaces)
{
    RenderTexture* texture = MakeRenderTexture(64, 32);
    int x = -10, y = -4, width = 100, height = 40;
    // The four arguments are changed in place. The rectangle spans -10 to 90 across and -4 to 36
    // down; cut to the 64x32 texture it becomes 0 to 64 and 0 to 32. The size must shrink by the
    // part cut off at the negative origin as well as at the far edge.
    texture->ClipRect(x, y, width, height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);

    texture->GrabPixels(0, 0, 64, 32);
    EXPECT_TRUE(texture->IsCreated()) << "grabbing creates the texture";
    EXPECT_EQ(m_Device.CountCalls("GrabIntoRenderSurface"), 1);
    EXPECT_EQ(GetRenderTextureGrabCount(), 1u);

    RenderTexture* memoryless = MakeRenderTexture(64, 32);
    memoryless->SetMemoryless(kRTMemorylessColor);
    LogCapture capture;
    memoryless->GrabPixels(0, 0, 64, 32);
    EXPECT_TRUE(capture.Contains("Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture."));
    // The calls were not cleared in between, so the 1 is the earlier grab and the refused one
    // added nothing.
    EXPECT_EQ(m_Device.CountCalls("GrabIntoRenderSurface"), 1);
}

TEST_F(RenderTextureTest, TexelSizeAndVerticalCorrection)
{
    RenderTexture* texture = MakeRenderTexture(64, 32);
    float x = 0, y = 0;
    texture->GetTexelSize(x, y);
    EXPECT_FLOAT_EQ(x, 1.0f / 64);
    EXPECT_FLOAT_EQ(y, 1.0f / 32);
    texture->CorrectVerticalTexelSize(false);
    texture->GetTexelSize(x, y);
    // A negative height tells shaders that the image is vertically flipped; the magnitude stays
    // 1/32.
    EXPECT_FLOAT_EQ(y, -1.0f / 32);
    GetGraphicsCaps().textureOriginIsTop = true;
    texture->CorrectVerticalTexelSize(true);
    texture->GetTexelSize(x, y);
    // The expected value is the negative one left by the previous call, which shows that this call
    // did not write the size at all.
    EXPECT_FLOAT_EQ(y, -1.0f / 32) << "a top-origin device leaves the texel size alone";
}

TEST_F(RenderTextureTest, SanitizingClampsLoadedDescriptors)
{
    // Works on a bare descriptor, so these values never meet the setters, as is the case with
    // values read from storage.
    RenderTextureDesc desc;
    desc.width = -5;
    desc.height = 0;
    desc.volumeDepth = 0;
    desc.antiAliasing = 100;
    desc.colorFormat = kRTFormatShadowMap;
    desc.flags |= kRTFlagMipMap;
    // Sizes and depth below 1 rise to 1, and 100 samples fall to 32. Mipmaps are requested
    // together with a shadow map format, and that flag comes back cleared.
    SanitizeRenderTextureDesc(desc);
    EXPECT_EQ(desc.width, 1);
    EXPECT_EQ(desc.height, 1);
    EXPECT_EQ(desc.volumeDepth, 1);
    EXPECT_EQ(desc.antiAliasing, 32);
    EXPECT_EQ(desc.flags & kRTFlagMipMap, 0u);
}

TEST_F(RenderTextureTest, TemporaryPoolHandsOutAndTakesBackTextures)
{
    RenderBufferManager pool;
    // The global pointer refers to a local pool, so it must be cleared before the test returns;
    // the fixture's TearDown also clears it, but only after the pool is gone.
    SetRenderBufferManager(&pool);
    // After the size come depth format 2, the colour format, read-write mode 1, the creation flags
    // and 2 samples.
    RenderTexture* texture = pool.GetTempBuffer(128, 64, 2, 0, 1, kTempBufferMipMaps, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDesc().width, 128);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetAntiAliasing(), 2);
    EXPECT_TRUE(texture->GetMipMap());
    // Read-write mode 1 is linear: no sRGB flag.
    EXPECT_EQ(texture->GetDesc().flags & kRTFlagSRGB, 0u);
    EXPECT_EQ(pool.GetLiveTextures().size(), 1u);
    pool.ReleaseTempBuffer(texture);
    pool.ReleaseTempBuffer(nullptr);
    // Only the real texture counts as a release; the null one is accepted and ignored.
    EXPECT_EQ(pool.GetReleaseCount(), 1);
    EXPECT_TRUE(pool.GetLiveTextures().empty());
    SetRenderBufferManager(nullptr); // the pool ends with the test
}
}

namespace
{
// The texture's stored bytes with the descriptor fields replaced. The render texture's
// fields end the record: five ints, five bools padded to 8 bytes, the six sampler
// words, the dimension and the volume depth (60 bytes).
dynamic_array<uint8_t> StoredBytes(RenderTexture& texture, const RenderTextureDesc& desc)
{
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(texture, bytes, 0);
    // Counting from the end makes the patch independent of how many bytes the base class writes
    // before these fields. The offsets follow from the layout: 20 bytes of ints, 8 of bools and 24
    // of sampler words put the dimension at 52 and the volume depth at 56. A new stored field at
    // the end would shift them all.
    uint8_t* fields = bytes.data() + bytes.size() - 60;
    const int32_t ints[] = {desc.width, desc.height, desc.antiAliasing, desc.depthFormat, desc.colorFormat};
    // Copied as bytes because the position in the buffer need not be aligned for an int. The bools
    // and sampler words in between keep what the texture wrote.
    std::memcpy(fields, ints, sizeof(ints));
    std::memcpy(fields + 52, &desc.dimension, 4);
    std::memcpy(fields + 56, &desc.volumeDepth, 4);
    return bytes;
}

TEST_F(RenderTextureTest, StoredFormKeepsTheFiveFlagBits)
{
    RenderTexture* source = MakeRenderTexture(128, 32);
    source->SetMipMap(true);
    source->SetSRGBReadWrite(true);
    source->SetAutoGenerateMips(false);
    source->SetAntiAliasing(2);
    source->SetDimension(kTexDim2DArray);
    source->SetVolumeDepth(3);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    RenderTexture* read = Make<RenderTexture>();
    // Two bits are set before reading to tell the kinds apart. The multisampled binding bit is
    // stored and off in the source, so reading clears it; the eye texture bit is not stored, so it
    // survives.
    read->SetFlags(kRTFlagEyeTexture | kRTFlagBindMS, true);
    ReadObjectFromBytes(*read, bytes, 0);
    const RenderTextureDesc& d = read->GetDesc();
    EXPECT_EQ(d.width, 128);
    EXPECT_EQ(d.height, 32);
    EXPECT_EQ(d.antiAliasing, 2);
    EXPECT_EQ(d.dimension, kTexDim2DArray);
    EXPECT_EQ(d.volumeDepth, 3);
    EXPECT_EQ(d.flags, kRTFlagMipMap | kRTFlagSRGB | kRTFlagFlip | kRTFlagEyeTexture) << "stored bits set or cleared, the others kept";
    EXPECT_EQ(read->GetSettings().m_WrapU, kTexWrapClamp);
    // Patching a texture's bytes with its own descriptor must change nothing. If the offsets in
    // StoredBytes were wrong, this would fail here, rather than the corruption test below silently
    // damaging other fields.
    const dynamic_array<uint8_t> patched = StoredBytes(*source, source->GetDesc());
    EXPECT_TRUE(std::equal(patched.begin(), patched.end(), bytes.begin(), bytes.end())) << "the layout the corrupting helper relies on";
}

TEST_F(RenderTextureTest, StoredValuesAreCheckedBeforeAnySurfaceIsMade)
{
    // Makes 17 slices the first count beyond the range.
    GetGraphicsCaps().maxTextureArraySlices = 16;
    struct Case
    {
        const char* name;
        void (*corrupt)(RenderTextureDesc&);
        const char* message;
    };
    // The volume row also sets depth format 0, because a volume with a depth buffer is refused for
    // that reason and the depth range message might never appear.
    const Case cases[] = {
        {"colour format", [](RenderTextureDesc& d) { d.colorFormat = 1000; }, "Invalid RenderTextureFormat!"},
        {"depth format", [](RenderTextureDesc& d) { d.depthFormat = -2; }, "Invalid DepthBufferFormat!"},
        {"dimension", [](RenderTextureDesc& d) { d.dimension = 9; }, "Setting unsupported RenderTexture dimension 9"},
        {"array slices", [](RenderTextureDesc& d) { d.dimension = 5, d.volumeDepth = 17; }, "RenderTexture.Create failed: volume depth 17 is out of range (1 to 16)."},
        {"volume depth", [](RenderTextureDesc& d) { d.dimension = 3, d.depthFormat = 0, d.volumeDepth = 70000; }, "RenderTexture.Create failed: volume depth 70000 is out of range"},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = MakeRenderTexture(64, 64);
        // A copy, so the corruption reaches the texture only through the bytes read back below.
        RenderTextureDesc stored = texture->GetDesc();
        c.corrupt(stored);
        // The stored form takes the values as they are, without the setters.
        ReadObjectFromBytes(*texture, StoredBytes(*texture, stored), 0);
        m_Device.ClearCalls();
        LogCapture capture;
        EXPECT_FALSE(texture->Create()) << c.name;
        EXPECT_TRUE(capture.Contains(c.message)) << c.name;
        // The refusal must come before any colour surface is requested; the calls were cleared
        // just before Create, so the count belongs to this row alone.
        EXPECT_EQ(m_Device.CountCalls("CreateColorSurfacePlatform"), 0) << c.name;
    }
}
}
