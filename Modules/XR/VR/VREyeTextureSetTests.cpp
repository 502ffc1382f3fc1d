/*
 * Exercises the eye texture set along two paths. Some tests build a set straight from a
 * configuration, others start a whole device whose plug-in supplies that configuration and is told
 * of the surfaces made. The plug-in callbacks are plain function pointers without a context, so
 * they reach the running test's state through two static pointers. The fixture points one of them
 * at its plug-in record before a device can be initialised, and clears both after the set and the
 * device are gone. Most tests walk a table of cases, rebuilding the set for each row.
 */
#include "Modules/XR/VR/VREyeTextureSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Modules/XR/VR/VRDevice.h"

namespace
{
// Compares member by member with gtest's float tolerance, because fitted rectangles come out of
// divisions. The checks do not stop the test, and a failure is reported at the lines here rather
// than at the caller's.
void ExpectRectEq(const Rectf& actual, const Rectf& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// A null texture gives "(none)", so a table row can state as text that a layout has no second
// texture, and a missing texture fails a comparison instead of crashing the test.
std::string NameOf(const RenderTexture* texture)
{
    return texture != nullptr ? std::string(texture->GetName()) : std::string("(none)");
}

// One call of the plug-in's creation callback. The surface description is held by value, so a test
// can still read it after the callback has returned.
struct EyeTextureCall
{
    int32_t eye, buffer, layout;
    VREyeSurfaceDesc surface;
    // The callback's third argument as received; the surface test expects the address of the
    // texture name it passed to the device.
    intptr_t argument;
};
struct EyeTexturePlugin
{
    // What the plug-in will ask for. Only the fields FillEyeConfiguration copies have an effect; a
    // new test that sets another field here must add it there too. Fields left alone are zero.
    VRDeviceConfiguration values = {};
    std::vector<EyeTextureCall> created;
    // Per release, eye * 10 + buffer and whether the depth surface was meant: the right eye (1) of
    // buffer 1 is recorded as 11.
    std::vector<std::pair<int32_t, bool>> released;
    // The native texture the plug-in hands back for each surface (none by default).
    uintptr_t ownTexture = 0;
};
// Lambdas without captures are the only ones that convert to function pointers, so the callbacks
// below find their record here. It must be set before a device is initialised.
EyeTexturePlugin* s_EyePlugin = nullptr;

// The initialise callback of the plug-in. It writes single fields instead of assigning the whole
// structure, so whatever the device has already put in the other fields stays.
bool FillEyeConfiguration(VRDeviceConfiguration* configuration)
{
    const VRDeviceConfiguration& v = s_EyePlugin->values;
    configuration->eyeTextureLayoutMask = v.eyeTextureLayoutMask;
    configuration->eyeTextureWidth = v.eyeTextureWidth;
    configuration->eyeTextureHeight = v.eyeTextureHeight;
    configuration->eyeTextureBufferCount = v.eyeTextureBufferCount;
    configuration->eyeTextureColorFormat = v.eyeTextureColorFormat;
    configuration->eyeTextureDepthFormat = v.eyeTextureDepthFormat;
    configuration->eyeTextureFlags = v.eyeTextureFlags;
    configuration->initialRenderScaleMinusOne = v.initialRenderScaleMinusOne;
    // Records the call, then writes the texture name only when the test has one to hand over. With
    // ownTexture at 0 the caller's value is left untouched, which is how a test can tell that
    // nothing was handed back.
    configuration->eyeTextureCreated = [](int32_t eye, int32_t buffer, intptr_t argument, int32_t layout, const void* surface, void** nativeTexture) {
        s_EyePlugin->created.push_back({eye, buffer, layout, *static_cast<const VREyeSurfaceDesc*>(surface), argument});
        if (s_EyePlugin->ownTexture != 0)
            *nativeTexture = reinterpret_cast<void*>(s_EyePlugin->ownTexture);
        return true;
    };
    configuration->eyeTextureReleased = [](int32_t eye, int32_t buffer, bool depth) {
        // The packing stays unambiguous while buffer numbers are below 10; the tests here use at
        // most three buffers.
        s_EyePlugin->released.emplace_back(eye * 10 + buffer, depth);
        return true;
    };
    return true;
}
uint8_t EyeUserPresent(void*) { return 1; }

// A native plug-in that claims the render events of its list and keeps the records it is
// issued.
struct ClaimingPlugin
{
    // Empty to begin with, so the plug-in can be registered first and made to claim events later
    // in the same test.
    std::vector<uint32_t> claimed;
    std::vector<int32_t> eventIds;
    std::vector<VRPluginMirrorEventParams> issued;
};
ClaimingPlugin* s_Claiming = nullptr;
// Dereferences the static record without a check, so a test must set s_Claiming before it
// registers the extension.
bool ClaimsRenderEvent(uint32_t eventId)
{
    for (uint32_t claimed : s_Claiming->claimed)
        if (claimed == eventId)
            return true;
    return false;
}
void TakeRenderEvent(int32_t eventId, void* data)
{
    s_Claiming->eventIds.push_back(eventId);
    // The record is copied out of the pointer. The set keeps one record for the mirror and reuses
    // it, so a stored pointer would show the last event's values for every mirror event.
    s_Claiming->issued.push_back(*static_cast<const VRPluginMirrorEventParams*>(data));
}

// Holds the plug-in record, the device definition and the configuration the tests adjust, and owns
// the set or device under test. A test changes the values first and then calls MakeSet or
// MakeDevice, which read them at that moment.
class VREyeTextureSetTest : public RenderTargetTest
{
protected:
    void RegisterTestClasses() override
    {
        RenderTargetTest::RegisterTestClasses();
        // The distortion meshes that show the eyes are engine objects, so their class has to be
        // registered besides those of the render target tests.
        RegisterMeshClass();
    }
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        InstallSharedMeshDataReleaser();
        // The array layout makes textures of two slices, so the capabilities must allow at least
        // that many.
        GetGraphicsCaps().maxTextureArraySlices = 16;
        s_EyePlugin = &plugin;
        // Zeroing leaves each entry that is not set below empty, so the device sees a plug-in with
        // just a name and two callbacks.
        std::memset(&definition, 0, sizeof(definition));
        std::strcpy(definition.name, "EyeDevice");
        definition.initialize = &FillEyeConfiguration;
        definition.isUserPresent = &EyeUserPresent;
        // Used by MakeSet alone; a device fills its own configuration through the plug-in. With
        // the flags and format indices at zero, a test sets only what differs.
        std::memset(&configuration, 0, sizeof(configuration));
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        // The set and the device go first, while the plug-in record, the mesh data releaser and
        // the screen manager are still installed for their destructors. The base fixture, set up
        // first, is torn down last.
        set.reset();
        device.reset();
        SetSharedMeshDataReleaser(nullptr);
        SetScreenManager(nullptr);
        DestroyXRSubsystemManager();
        s_EyePlugin = nullptr;
        s_Claiming = nullptr;
        ResetPluginInterfaceState();
        RenderTargetTest::TearDown();
    }
    // Builds a set for eyes of 300 by 200 without making its textures. Flags and depth format are
    // not touched, so a test sets them in the configuration beforehand and they carry over to
    // later calls. Each call destroys the previous set, after the new one is constructed, so a
    // reference from an earlier call must not be used again.
    VREyeTextureSet& MakeSet(uint32_t accepted, int32_t requested, int32_t buffers, int32_t antiAliasing = 1)
    {
        configuration.eyeTextureLayoutMask = accepted;
        configuration.eyeTextureWidth = 300;
        configuration.eyeTextureHeight = 200;
        configuration.eyeTextureBufferCount = buffers;
        VREyeTextureSetSettings settings;
        settings.requestedLayout = requested;
        settings.antiAliasing = antiAliasing;
        set = std::make_unique<VREyeTextureSet>(configuration, settings);
        return *set;
    }
    // A device whose plug-in asks for eye textures of the values in plugin.values.
    VRDevice& MakeDevice()
    {
        device = std::make_unique<VRDevice>(definition);
        // Initialisation is expected to succeed even when the textures cannot be made; that
        // failure shows as an inactive device. Tests therefore check IsActive themselves.
        EXPECT_TRUE(device->Initialize(true));
        return *device;
    }

    EyeTexturePlugin plugin;
    VRDeviceDefinition definition;
    VRDeviceConfiguration configuration;
    // Screen of 2048 by 1536, the source of the sizes expected when the plug-in names no eye size.
    TestScreenManager screen{2048, 1536};
    std::unique_ptr<VREyeTextureSet> set;
    std::unique_ptr<VRDevice> device;
};
} // namespace

TEST(VREyeTextureLayouts, TheEffectiveLayoutIsWhatTheDeviceAcceptsOfTheRequest)
{
    struct Case
    {
        int32_t accepted, requested, effective;
    };
    // Worked rows: accepted 7 and requested 2 share bit 2, so the result is 2. Accepted 5 and
    // requested 2 share nothing, but 5 contains separate (1), so the result is 1. A request of 0
    // can never meet the mask, so accepted 3 also falls back to 1.
    const Case cases[] = {
        {0, 1, 0},  // nothing accepted
        {6, 1, 6},  // neither the request nor separate accepted: the whole mask
        {7, 2, 2},
        {5, 2, 1},  // separate when the request is refused
        {4, 4, 4},
        {3, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEffectiveVREyeTextureLayout(c.accepted, c.requested), c.effective) << c.accepted << " " << c.requested;
    EXPECT_STREQ(GetVREyeTextureLayoutName(2), "double wide");
    // 3 is a mask of two layouts, not one layout, so it has no name.
    EXPECT_STREQ(GetVREyeTextureLayoutName(3), "unknown");
    EXPECT_STREQ(GetVRStereoRenderingModeName(2), "single-pass instancing");
    EXPECT_STREQ(GetVRStereoRenderingModeName(9), "unknown");
}

TEST(VREyeTextureLayouts, DepthFormatIndicesMapToEngineFormatsAndAnUnknownOneTo24Bits)
{
    // Indices 0 and 1 both give engine format 2, index 2 gives 1 and index 3 gives 0. The position
    // in the array is the configuration's index.
    const int32_t expected[] = {2, 2, 1, 0};
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_EQ(GetVREyeTextureDepthFormat(index), expected[index]) << index;
    // Started after the loop, so the single record expected below belongs to the unknown index 7.
    LogCapture capture;
    EXPECT_EQ(GetVREyeTextureDepthFormat(7), 2);
    // Stops the test on a mismatch, because the next lines index the first record.
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message, "The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer.");
    EXPECT_EQ(capture.Records()[0].type, kLogTypeError);
}

TEST_F(VREyeTextureSetTest, EachLayoutMakesItsTexturesPerBufferRenderingDirectly)
{
    struct Case
    {
        uint32_t accepted;
        int32_t requested;
        const char* firstNames[2];  // buffer 0's textures
        const char* secondBufferFirst;
        int32_t width, volumeDepth, dimension, vrUsage;
    };
    // The double-wide rows expect 2 * 300 = 600 pixels of width; the array row keeps 300 and has
    // two slices instead. The usage value is 1 where each eye has its own texture and 2 where both
    // eyes share one.
    const Case cases[] = {
        {1, 1, {"RTDeviceEyeTextureLeft0", "RTDeviceEyeTextureRight0"}, "RTDeviceEyeTextureLeft1", 300, 1, kTexDim2D, 1},
        {2, 2, {"RTDeviceEyeTextureDoubleWide0", "(none)"}, "RTDeviceEyeTextureDoubleWide1", 600, 1, kTexDim2D, 2},
        {4, 4, {"RTDeviceEyeTextureArray0", "(none)"}, "RTDeviceEyeTextureArray1", 300, 2, kTexDim2DArray, 2},
        // Nothing of the request accepted: the accepted mask, whose double-wide bit wins.
        {6, 6, {"RTDeviceEyeTextureDoubleWide0", "(none)"}, "RTDeviceEyeTextureDoubleWide1", 600, 1, kTexDim2D, 2},
    };
    for (const Case& c : cases)
    {
        VREyeTextureSet& eyes = MakeSet(c.accepted, c.requested, 2);
        ASSERT_TRUE(eyes.CreateTextures(1.0f)) << c.firstNames[0];
        EXPECT_FALSE(eyes.RendersIndirectly());
        ASSERT_EQ(eyes.GetBufferCount(), 2);
        const VREyeTextureEntry& first = eyes.GetDeviceBuffer(0);
        EXPECT_EQ(NameOf(first.textures[0]), c.firstNames[0]);
        EXPECT_EQ(NameOf(first.textures[1]), c.firstNames[1]);
        EXPECT_EQ(NameOf(eyes.GetDeviceBuffer(1).textures[0]), c.secondBufferFirst);
        const RenderTextureDesc& desc = first.textures[0]->GetDesc();
        EXPECT_EQ(desc.width, c.width);
        EXPECT_EQ(desc.height, 200);
        EXPECT_EQ(desc.volumeDepth, c.volumeDepth);
        EXPECT_EQ(desc.dimension, c.dimension);
        EXPECT_EQ(desc.vrUsage, c.vrUsage);
        // Compared as a whole value, so an extra flag fails as well as a missing one.
        EXPECT_EQ(desc.flags, uint32_t(kRTFlagEyeTexture | kRTFlagFlip)) << "no mips, flipped, not sRGB";
        EXPECT_EQ(first.textures[0]->GetHideFlags(), 61u);
        EXPECT_TRUE(first.textures[0]->IsCreated());
        EXPECT_EQ(eyes.GetCurrentEntry(), &first) << "buffer 0 until a frame selects another";
        EXPECT_EQ(eyes.GetCurrentDeviceBuffer(), nullptr);
        // A layout with one texture answers with slot 0 for the right eye too, so callers need not
        // know the layout.
        EXPECT_EQ(eyes.GetEyeTexture(1), first.textures[1] != nullptr ? first.textures[1] : first.textures[0]);
        // Counts textures, not buffers: two buffers of two eyes give 4, two buffers of one shared
        // texture give 2.
        EXPECT_EQ(eyes.ReleaseTextures(), c.accepted == 1 ? 4 : 2);
        EXPECT_FALSE(eyes.HasFirstTexture());
        EXPECT_EQ(eyes.ReleaseTextures(), 0) << "nothing left to release";
    }
}

TEST_F(VREyeTextureSetTest, ADeviceThatTakesAnotherLayoutGetsItsBuffersFilledFromEngineTextures)
{
    // The device takes only double-wide textures but the cameras render separate eyes.
    configuration.eyeTextureDepthFormat = 2;
    // Accepts double wide (2), requests separate (1), with two buffers and 4 samples. 2 and 1
    // share no bit and separate is not accepted, so the effective layout is 2. That differs from
    // the request, so the cameras need an entry of their own.
    VREyeTextureSet& eyes = MakeSet(2, 1, 2, 4);
    ASSERT_TRUE(eyes.CreateTextures(1.0f));
    EXPECT_TRUE(eyes.RendersIndirectly());
    const RenderTexture* device = eyes.GetDeviceBuffer(0).textures[0];
    EXPECT_EQ(NameOf(device), "RTDeviceEyeTextureDoubleWide0");
    EXPECT_EQ(device->GetDesc().antiAliasing, 1) << "device buffers are never anti-aliased";
    EXPECT_EQ(device->GetDesc().depthFormat, 0) << "no depth unless the device allocates it";
    const VREyeTextureEntry& intermediate = eyes.GetIntermediateEntry();
    EXPECT_EQ(NameOf(intermediate.textures[0]), "RTNuvroEyeTextureLeft0");
    EXPECT_EQ(NameOf(intermediate.textures[1]), "RTNuvroEyeTextureRight0");
    EXPECT_EQ(intermediate.textures[0]->GetDesc().antiAliasing, 4);
    // Depth format index 2 of the configuration is engine format 1. The intermediate textures
    // carry it because the cameras render into them.
    EXPECT_EQ(intermediate.textures[0]->GetDesc().depthFormat, 1);
    // Two double-wide device textures, plus the left and right textures of the single intermediate
    // entry that serves both buffers.
    EXPECT_EQ(eyes.ReleaseTextures(), 4);
}

TEST_F(VREyeTextureSetTest, UnscaledDeviceTexturesAtAnotherScaleRenderIndirectlyAtTheScale)
{
    // With this flag the device's textures keep the configured size, so a scale other than 1 can
    // only be applied to textures of the engine.
    configuration.eyeTextureFlags = kVREyeFlagUnscaledDeviceTextures;
    VREyeTextureSet& eyes = MakeSet(1, 1, 1);
    ASSERT_TRUE(eyes.CreateTextures(1.5f));
    EXPECT_TRUE(eyes.RendersIndirectly());
    // The device texture stays at 300, while the cameras' texture is 300 * 1.5 = 450 wide. The
    // descriptor follows the cameras' size, with a height of 200 * 1.5 = 300.
    EXPECT_EQ(eyes.GetDeviceBuffer(0).textures[0]->GetDesc().width, 300);
    EXPECT_EQ(eyes.GetIntermediateEntry().textures[0]->GetDesc().width, 450);
    EXPECT_EQ(eyes.GetDescriptor().width, 450);
    EXPECT_EQ(eyes.GetDescriptor().height, 300);
    // At scale 1 the same device renders straight into its buffers.
    eyes.ReleaseTextures();
    ASSERT_TRUE(eyes.CreateTextures(1.0f));
    EXPECT_FALSE(eyes.RendersIndirectly());
    // The entry of the earlier scale must not linger: with direct rendering there is no
    // intermediate texture.
    EXPECT_EQ(eyes.GetIntermediateEntry().textures[0], nullptr);
}

TEST_F(VREyeTextureSetTest, TheFrameCounterPicksTheBufferModuloTheirCount)
{
    VREyeTextureSet& direct = MakeSet(1, 1, 3);
    ASSERT_TRUE(direct.CreateTextures(1.0f));
    // Frame 7 of three buffers is 7 % 3 = buffer 1. Frame counters keep growing, so they are never
    // used as an index directly.
    direct.SelectBuffer(7);
    EXPECT_EQ(direct.GetCurrentEntry(), &direct.GetDeviceBuffer(1));
    EXPECT_EQ(NameOf(direct.GetEyeTexture(0)), "RTDeviceEyeTextureLeft1");
    direct.ReleaseTextures();

    // Destroys the first set, so the reference to it is dead from here on. This one accepts only
    // double wide while separate is requested, which makes it render indirectly.
    VREyeTextureSet& indirect = MakeSet(2, 1, 3);
    ASSERT_TRUE(indirect.CreateTextures(1.0f));
    indirect.SelectBuffer(7);
    EXPECT_EQ(indirect.GetCurrentEntry(), &indirect.GetIntermediateEntry()) << "the cameras render into the engine's textures";
    // The frame still picks a device buffer, the one that frame end copies into, although the
    // current entry stays the same for every frame.
    EXPECT_EQ(indirect.GetCurrentDeviceBuffer(), &indirect.GetDeviceBuffer(1));
}

TEST_F(VREyeTextureSetTest, TheDescriptorFollowsTheRequestedLayoutAndColourSpace)
{
    struct Case
    {
        int32_t requested;
        uint32_t flags;
        bool linear;
        int32_t width, volumeDepth, dimension, vrUsage;
        uint32_t descriptorFlags;
    };
    // Against the 0x88 of the first row, the linear row adds 0x04 and the row with the no-flip
    // flag drops 0x80.
    const Case cases[] = {
        {1, 0, false, 300, 1, kTexDim2D, 1, 0x88},
        {2, 0, true, 600, 1, kTexDim2D, 2, 0x8C},
        {4, kVREyeFlagNoFlip, false, 300, 2, kTexDim2DArray, 2, 0x08},
    };
    for (const Case& c : cases)
    {
        // Each layout is accepted, so every requested layout is also the effective one and
        // rendering stays direct.
        configuration.eyeTextureLayoutMask = 7;
        configuration.eyeTextureWidth = 300;
        configuration.eyeTextureHeight = 200;
        configuration.eyeTextureBufferCount = 1;
        configuration.eyeTextureColorFormat = 9;
        configuration.eyeTextureFlags = c.flags;
        // The set is built by hand here because MakeSet does not take a colour space.
        VREyeTextureSetSettings settings;
        settings.requestedLayout = c.requested;
        settings.linearColorSpace = c.linear;
        settings.antiAliasing = 2;
        set = std::make_unique<VREyeTextureSet>(configuration, settings);
        ASSERT_TRUE(set->CreateTextures(1.0f));
        const VREyeTextureDesc& d = set->GetDescriptor();
        EXPECT_EQ(d.width, c.width) << c.requested;
        EXPECT_EQ(d.height, 200);
        EXPECT_EQ(d.antiAliasing, 2);
        EXPECT_EQ(d.volumeDepth, c.volumeDepth);
        EXPECT_EQ(d.words[0], 9) << "colour format";
        // Depth format index 0, left at zero in the configuration, maps to engine format 2.
        EXPECT_EQ(d.words[1], 2) << "depth format";
        EXPECT_EQ(d.words[2], c.dimension);
        EXPECT_EQ(d.words[4], c.vrUsage);
        EXPECT_EQ(uint32_t(d.words[5]), c.descriptorFlags);
        // sRGB textures only where the colour space is linear and the device allows it.
        EXPECT_EQ((set->GetDeviceBuffer(0).textures[0]->GetDesc().flags & kRTFlagSRGB) != 0, c.linear);
    }
}

TEST_F(VREyeTextureSetTest, ADeviceWithoutAnEyeSizeGetsHalfTheScreenPerEye)
{
    // Width and height stay zero, which the device takes as a request to derive them from the
    // screen.
    plugin.values.eyeTextureLayoutMask = 1;
    plugin.values.eyeTextureBufferCount = 1;
    VRDevice& vr = MakeDevice();
    ASSERT_TRUE(vr.IsActive());
    // 2048 / 2 = 1024 wide per eye, at the full height of 1536. The derived size is written back
    // to the device's configuration, where the textures take it from.
    EXPECT_EQ(vr.GetConfiguration().eyeTextureWidth, 1024u);
    EXPECT_EQ(vr.GetConfiguration().eyeTextureHeight, 1536u);
    const VREyeTextureDesc desc = vr.GetEyeTextureDesc();
    EXPECT_EQ(desc.width, 1024);
    EXPECT_EQ(desc.height, 1536);
    RenderTexture* left = static_cast<RenderTexture*>(vr.GetEyeTexture(0));
    EXPECT_EQ(NameOf(left), "RTDeviceEyeTextureLeft0");
    EXPECT_EQ(NameOf(static_cast<RenderTexture*>(vr.GetEyeTexture(1))), "RTDeviceEyeTextureRight0");
    EXPECT_FALSE(vr.IsSinglePassLayout());
    EXPECT_EQ(vr.GetEyeTextureDimension(), kTexDim2D);
    EXPECT_EQ(vr.GetStereoRenderingMode(), 0);
}

TEST_F(VREyeTextureSetTest, TheLayoutAndModeAreReportedOnlyWhenTheyChange)
{
    plugin.values.eyeTextureLayoutMask = 1;
    plugin.values.eyeTextureWidth = 64;
    plugin.values.eyeTextureHeight = 64;
    plugin.values.eyeTextureBufferCount = 1;
    const char* kMessage = "Created eye textures with a \"separate\" layout.  The \"multi-pass\" stereo mode will be used.\n";
    // Must exist before the device is made, because initialising it already creates the textures
    // and logs the message.
    LogCapture capture;
    VRDevice& vr = MakeDevice();
    EXPECT_EQ(capture.Count(kMessage), 1);
    EXPECT_EQ(vr.GetEyeTextureLayout(), 1);
    // What was last reported outlives the textures: making them again with the same layout and
    // mode leaves the count at 1.
    vr.DestroyEyeTextures();
    EXPECT_TRUE(vr.CreateEyeTextures());
    EXPECT_EQ(capture.Count(kMessage), 1) << "the same layout and mode again say nothing";
}

TEST_F(VREyeTextureSetTest, TooLargeARenderScaleIsHalvedUntilTheTexturesFit)
{
    plugin.values.eyeTextureLayoutMask = 1;
    plugin.values.eyeTextureWidth = 512;
    plugin.values.eyeTextureHeight = 384;
    plugin.values.eyeTextureBufferCount = 1;
    // The field holds the scale minus one, so a zeroed configuration means scale 1 and 3 means
    // scale 4.
    plugin.values.initialRenderScaleMinusOne = 3.0f;
    GetGraphicsCaps().maxTextureSize = 2048;
    // An eye is 512 * 4 = 2048 wide at scale 4, 1024 at scale 2 and 512 at scale 1, which is the
    // first width within 600. Two reductions are therefore expected.
    GetGraphicsCaps().maxRenderTextureSize = 600;
    LogCapture capture;
    VRDevice& vr = MakeDevice();
    ASSERT_TRUE(vr.IsActive());
    // The message gives the width of both eyes together, 512 * 4 * 2 = 4096, even for separate
    // textures, and the height 384 * 4 = 1536.
    EXPECT_EQ(capture.Count("Requested VR texture of dimensions (4096,1536) at render scale 4.00 exceeds max texture size 2048 on one or both dimensions. "
                            "Reducing render scale to 2.00 and retrying..."),
              1);
    EXPECT_EQ(capture.Count("Requested VR texture of dimensions (2048,768) at render scale 2.00 exceeds max texture size 2048 on one or both dimensions. "
                            "Reducing render scale to 1.00 and retrying..."),
              1);
    // Given only its beginning, so a failure message for whatever size or scale would be counted.
    EXPECT_EQ(capture.Count("Failure creating VR textures"), 0);
    EXPECT_FLOAT_EQ(vr.GetRenderScale(), 1.0f);
    EXPECT_EQ(vr.GetEyeTextureDesc().width, 512);
}

TEST_F(VREyeTextureSetTest, TexturesThatFitAtNoScaleFailTheWindow)
{
    plugin.values.eyeTextureLayoutMask = 1;
    plugin.values.eyeTextureWidth = 1024;
    plugin.values.eyeTextureHeight = 768;
    plugin.values.eyeTextureBufferCount = 1;
    plugin.values.initialRenderScaleMinusOne = 1.0f;
    GetGraphicsCaps().maxTextureSize = 2048;
    // At scale 1 an eye is still 1024 wide, above this limit, so no step of the halving can
    // succeed.
    GetGraphicsCaps().maxRenderTextureSize = 1000;
    LogCapture capture;
    VRDevice& vr = MakeDevice();
    EXPECT_EQ(capture.Count("Requested VR texture of dimensions (4096,1536) at render scale 2.00"), 1);
    // Scale 2 is halved once, and the failure at scale 1 is final: the scale is not reduced below
    // 1. The width is again that of both eyes, 1024 * 2 = 2048.
    EXPECT_EQ(capture.Count("Failure creating VR textures of size (2048, 768) for requested render scale 1.00."), 1);
    EXPECT_FALSE(vr.IsActive()) << "a window without eye textures is destroyed again";
}

TEST_F(VREyeTextureSetTest, ThePluginIsToldOfEachEyeSurfaceTheGraphicsDeviceMakes)
{
    plugin.values.eyeTextureLayoutMask = 1;
    plugin.values.eyeTextureWidth = 64;
    plugin.values.eyeTextureHeight = 32;
    plugin.values.eyeTextureBufferCount = 2;
    plugin.values.eyeTextureColorFormat = 7;
    VRDevice& vr = MakeDevice();
    ASSERT_TRUE(vr.IsActive());
    // The device hands out the interface; the buffers and recorded surfaces can be read only
    // through the concrete class.
    VREyeTextureSet& eyes = static_cast<VREyeTextureSet&>(*vr.GetEyeTextures());
    // The right eye of the second buffer, so that eye and buffer are both nonzero and a callback
    // given zeros would be noticed.
    RenderTexture* right = eyes.GetDeviceBuffer(1).textures[1];
    ASSERT_NE(right, nullptr);
    RenderSurfaceBase* surface = right->GetColorSurface();
    // A recognisable value, passed by reference, to see whether the device changes the name.
    unsigned int glName = 5;
    ASSERT_TRUE(vr.CreateSurfaceTexture(glName, *surface));
    // Making the textures above did not reach the plug-in, so this one record comes from the
    // explicit call. The assertion guards the access to the first record.
    ASSERT_EQ(plugin.created.size(), 1u);
    const EyeTextureCall& call = plugin.created[0];
    EXPECT_EQ(call.eye, 1);
    EXPECT_EQ(call.buffer, 1);
    EXPECT_EQ(call.layout, 1);
    EXPECT_EQ(call.surface.width, 64);
    EXPECT_EQ(call.surface.height, 32);
    EXPECT_EQ(call.surface.samples, 1);
    EXPECT_EQ(call.surface.format, 7);
    EXPECT_EQ(call.surface.kind, 0);
    EXPECT_EQ(call.argument, reinterpret_cast<intptr_t>(&glName)) << "the plug-in may hand back a texture of its own";
    EXPECT_EQ(glName, 5u) << "the plug-in handed back none";
    // The set also remembers the surface in the slot of its buffer and eye.
    EXPECT_EQ(eyes.GetDeviceBuffer(1).colorSurfaces[1], surface);
    plugin.ownTexture = 77;
    ASSERT_TRUE(vr.CreateSurfaceTexture(glName, *surface));
    EXPECT_EQ(glName, 77u) << "the surface uses the plug-in's own texture";
    plugin.ownTexture = 0;

    bool keepsContents = false;
    EXPECT_TRUE(vr.OnRenderTextureCreated(surface, &keepsContents, 0));
    // These textures are rendered into directly, so the indirect flag is false and its negation
    // true. The variable starts as false, which proves the call wrote it.
    EXPECT_TRUE(keepsContents) << "the negation of the indirect-rendering flag";

    EXPECT_TRUE(vr.ReleaseSurfaceTexture(*surface));
    ASSERT_EQ(plugin.released.size(), 1u);
    // 1 * 10 + 1: the right eye of buffer 1, matching the slot the surface was created for. The
    // second value is false because a colour surface was released.
    EXPECT_EQ(plugin.released[0].first, 11);
    EXPECT_FALSE(plugin.released[0].second);

    // A surface of another texture is none of the device's business.
    RenderTexture* other = MakeRenderTexture(16, 16);
    ASSERT_TRUE(other->Create());
    EXPECT_FALSE(vr.CreateSurfaceTexture(glName, *other->GetColorSurface()));
    EXPECT_FALSE(vr.ReleaseSurfaceTexture(*other->GetColorSurface()));
    EXPECT_EQ(plugin.created.size(), 3u);
}

TEST_F(VREyeTextureSetTest, WithoutEyeTexturesTheDescriptorIsTheDefaultAtTheEyeSize)
{
    // Constructed but not initialised, so the plug-in has not been asked and no eye textures
    // exist.
    device = std::make_unique<VRDevice>(definition);
    const VREyeTextureDesc desc = device->GetEyeTextureDesc();
    // Here the full screen width is given, not the half per eye that an initialised device
    // derives.
    EXPECT_EQ(desc.width, 2048) << "the screen width without a configured eye width";
    EXPECT_EQ(desc.height, 1536);
    EXPECT_EQ(desc.words[5], kDefaultVREyeTextureDesc.words[5]);
    EXPECT_EQ(device->GetEyeTexture(0), nullptr);
    EXPECT_EQ(device->GetEyeTextureDimension(), kTexDim2D);
    EXPECT_FALSE(device->IsSinglePassLayout());
}

TEST(VRMirrorRects, TheSourceIsFittedOrCroppedToTheTargetsAspectAboutTheCentres)
{
    struct Case
    {
        float sourceWidth, sourceHeight;
        bool fit;
        Rectf source, destination;  // expected
    };
    // Onto a square target, whole rectangles.
    const Case cases[] = {
        {200, 100, true, Rectf(0, 0, 1, 1), Rectf(0, 0.25f, 1, 0.5f)},     // wider: bars above and below
        {200, 100, false, Rectf(0.25f, 0, 0.5f, 1), Rectf(0, 0, 1, 1)},    // wider: the sides cropped
        {100, 200, true, Rectf(0, 0, 1, 1), Rectf(0.25f, 0, 0.5f, 1)},     // taller: bars at the sides
        {100, 200, false, Rectf(0, 0.25f, 1, 0.5f), Rectf(0, 0, 1, 1)},    // taller: top and bottom cropped
        {100, 100, false, Rectf(0, 0, 1, 1), Rectf(0, 0, 1, 1)},           // same aspect
        {100, 0, true, Rectf(0, 0, 1, 1), Rectf(0, 0, 1, 1)},              // no size: left alone
    };
    for (const Case& c : cases)
    {
        // Both rectangles are changed in place, so every row starts again from whole ones.
        Rectf source(0, 0, 1, 1), destination(0, 0, 1, 1);
        // Example: 200 by 100 onto a square target has twice the target's aspect. Fitting halves
        // the destination height to 0.5 and centres it at (1 - 0.5) / 2 = 0.25; cropping does the
        // same to the source width and leaves the destination whole.
        FitVRMirrorRects(c.sourceWidth, c.sourceHeight, 100, 100, c.fit, source, destination);
        EXPECT_FLOAT_EQ(source.x, c.source.x) << c.sourceWidth << "x" << c.sourceHeight << " fit " << c.fit;
        EXPECT_FLOAT_EQ(source.y, c.source.y);
        EXPECT_FLOAT_EQ(source.width, c.source.width);
        EXPECT_FLOAT_EQ(source.height, c.source.height);
        EXPECT_FLOAT_EQ(destination.x, c.destination.x);
        EXPECT_FLOAT_EQ(destination.y, c.destination.y);
        EXPECT_FLOAT_EQ(destination.width, c.destination.width);
        EXPECT_FLOAT_EQ(destination.height, c.destination.height);
    }
}

TEST_F(VREyeTextureSetTest, MirrorModesPickTheEyesAndWhereTheyGo)
{
    struct Case
    {
        uint32_t layout;
        int32_t mode;
        int32_t count;
        int32_t firstEyeTexture;  // index into the entry's textures
        float firstSlice;
        float firstSourceX;
        float firstDestinationWidth;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0.0f, 0.0f, 1.0f},  // the left eye over the whole target
        {1, 2, 1, 1, 0.0f, 0.0f, 1.0f},  // the right eye
        {1, 6, 1, 1, 0.0f, 0.0f, 1.0f},  // any other mode: the right eye
        {1, 3, 2, 0, 0.0f, 0.0f, 0.5f},  // both, side by side
        {4, 2, 1, 0, 1.0f, 0.0f, 1.0f},  // a texture array's right eye is its slice 1
        {2, 2, 1, 0, 0.0f, 0.5f, 1.0f},  // double wide: the one texture's right half
    };
    for (const Case& c : cases)
    {
        VREyeTextureSet& eyes = MakeSet(c.layout, int32_t(c.layout), 1);
        ASSERT_TRUE(eyes.CreateTextures(1.0f));
        const bool doubleWide = c.layout == 2;
        // The caller says which part of a texture belongs to each eye. In the double-wide layout
        // these are the left and right halves, so the planned source for the right eye starts at
        // 0.5.
        const Rectf left(0.0f, 0.0f, doubleWide ? 0.5f : 1.0f, 1.0f);
        const Rectf right(doubleWide ? 0.5f : 0.0f, 0.0f, doubleWide ? 0.5f : 1.0f, 1.0f);
        // A target of the eye images' own aspect: nothing is fitted.
        const float width = 300.0f * (c.mode == 3 ? 2.0f : 1.0f);
        // For mode 3 the target is 600 wide, so each half is 300 by 200 like an eye and fitting
        // adds no bars. The destinations below can then be compared exactly.
        VRMirrorBlit blits[2];
        ASSERT_EQ(eyes.PlanMirrorBlits(c.mode, true, left, right, width, 200.0f, blits), c.count) << c.layout << " " << c.mode;
        // Rendering is direct and no frame was selected, so the current entry is buffer 0.
        EXPECT_EQ(blits[0].texture, eyes.GetDeviceBuffer(0).textures[c.firstEyeTexture]) << c.layout << " " << c.mode;
        EXPECT_EQ(blits[0].slice, c.firstSlice);
        ExpectRectEq(blits[0].source, Rectf(c.firstSourceX, 0.0f, left.width, 1.0f));
        ExpectRectEq(blits[0].destination, Rectf(0.0f, 0.0f, c.firstDestinationWidth, 1.0f));
        // The second blit is filled in only when both eyes are shown. The one such row uses
        // separate textures, so it takes the right texture and the right half of the target.
        if (c.count == 2)
        {
            EXPECT_EQ(blits[1].texture, eyes.GetDeviceBuffer(0).textures[1]);
            ExpectRectEq(blits[1].destination, Rectf(0.5f, 0.0f, 0.5f, 1.0f));
        }
        eyes.ReleaseTextures();
    }
    VRMirrorBlit none[2];
    const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
    // A new set whose CreateTextures was not called has no current entry to show, so the plan is
    // empty and the array stays unused.
    EXPECT_EQ(MakeSet(0, 1, 1).PlanMirrorBlits(1, false, whole, whole, 100.0f, 100.0f, none), 0) << "no textures, nothing to show";
}

TEST_F(VREyeTextureSetTest, ADeviceThatSharesItsNativeDepthHasOneDepthSurfacePerEye)
{
    struct Case
    {
        uint32_t flags;
        uint32_t layout;
        // Without sharing, 3 buffers * 2 eyes = 6 depth surfaces. With sharing, the count depends
        // on the eye textures of one buffer and not on the number of buffers.
        int depthSurfacesMade;
    };
    const Case cases[] = {
        {0, 1, 6},                           // three buffers of two eyes, each with its own
        {kVREyeFlagShareNativeDepth, 1, 2},  // one per eye
        {kVREyeFlagShareNativeDepth, 2, 1},  // double wide: one texture, one depth
    };
    for (const Case& c : cases)
    {
        configuration.eyeTextureFlags = c.flags;
        VREyeTextureSet& eyes = MakeSet(c.layout, int32_t(c.layout), 3);
        // Forgets the calls of earlier rows, so the count below covers this creation alone.
        m_Device.ClearCalls();
        ASSERT_TRUE(eyes.CreateTextures(1.0f));
        EXPECT_EQ(m_Device.CountCalls("CreateRenderDepthSurface"), c.depthSurfacesMade) << c.flags << " " << c.layout;
        const bool shared = c.flags != 0;
        EXPECT_EQ(eyes.GetNativeDepthSurface(0), shared ? eyes.GetDeviceBuffer(0).textures[0]->GetDepthSurface() : nullptr);
        // The double-wide layout has no second texture to compare with.
        if (shared && c.layout == 1)
        {
            EXPECT_EQ(eyes.GetNativeDepthSurface(1), eyes.GetDeviceBuffer(0).textures[1]->GetDepthSurface());
            EXPECT_NE(eyes.GetDeviceBuffer(2).textures[1]->GetDepthSurface(), nullptr) << "each texture holds its own copy";
        }
        // Releasing every texture, shared depth included, leaves nothing behind.
        EXPECT_EQ(eyes.ReleaseTextures(), c.layout == 1 ? 6 : 3);
        // Releasing must also clear the set's shared pointers, or the next creation could pick up
        // a surface that is gone.
        EXPECT_EQ(eyes.GetNativeDepthSurface(0), nullptr);
    }
}

TEST_F(VREyeTextureSetTest, APluginThatClaimsTheMirrorEventIsToldOfTheFramesDeviceBuffer)
{
    ClaimingPlugin claiming;
    // Set before the extension is registered, because the claim callback reads it as soon as it is
    // asked about an event.
    s_Claiming = &claiming;
    AddRenderingExtension({nullptr, &TakeRenderEvent, &ClaimsRenderEvent});
    const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);

    // Double-wide device buffers filled from separate engine textures.
    VREyeTextureSet& indirect = MakeSet(2, 1, 2);
    ASSERT_TRUE(indirect.CreateTextures(1.0f));
    // Buffer 1 rather than 0, so the texture ID expected below shows that the frame's selection is
    // followed.
    indirect.SelectBuffer(1);
    indirect.ResolveFrame(false);
    indirect.BlitToScreen(2, false, whole, whole, nullptr);
    EXPECT_TRUE(claiming.issued.empty()) << "no plug-in claims the event";

    // Claiming a second event checks that the set issues just the one meant for mirror and
    // resolve: three calls follow and exactly three records are expected.
    claiming.claimed = {kPluginRenderEventOcclusionMesh, kPluginRenderEventMirrorBlit};
    indirect.ResolveFrame(false);
    indirect.BlitToScreen(2, false, whole, whole, nullptr);
    indirect.BlitToScreen(3, false, whole, whole, nullptr);
    // The device buffer has one double-wide texture, which stands for both eyes, so its ID is
    // expected where separate layouts give the right texture.
    const uint32_t doubleWide = indirect.GetDeviceBuffer(1).textures[0]->GetTextureID().m_ID;
    struct Expected
    {
        int32_t values[4];
    };
    // In order of the calls. Frame end names the device buffer's layout, 2, in the third value.
    // The mirror names layout 1, that of the intermediate entry the cameras used, and sets the
    // second value for mode 2 but not for mode 3.
    const Expected expected[] = {
        {{0, 0, 2, 0}},  // frame end: the device buffer's layout
        {{1, 1, 0, 0}},  // the mirror in mode 2: the layout it shows and the mode flag
        {{1, 0, 0, 0}},
    };
    ASSERT_EQ(claiming.issued.size(), 3u);
    for (size_t i = 0; i < claiming.issued.size(); ++i)
    {
        const VRPluginMirrorEventParams& params = claiming.issued[i];
        EXPECT_EQ(claiming.eventIds[i], 6) << "issued as the extensions' event with data";
        // The event number passed to the callback, 6, differs from the one inside the record; the
        // plug-in recognises the mirror event by the latter.
        EXPECT_EQ(params.eventId, kPluginRenderEventMirrorBlit);
        EXPECT_EQ(params.textureId, doubleWide) << "the only texture of buffer 1, not the engine's";
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(params.values[v], expected[i].values[v]) << i << " " << v;
    }
    indirect.ReleaseTextures();

    // Rendering directly into separate textures: the buffer's right texture, and no frame
    // end event (there is nothing to copy into a device buffer).
    claiming.issued.clear();
    VREyeTextureSet& direct = MakeSet(1, 1, 1);
    ASSERT_TRUE(direct.CreateTextures(1.0f));
    direct.SelectBuffer(0);
    direct.ResolveFrame(false);
    direct.BlitToScreen(5, false, whole, whole, nullptr);
    EXPECT_NE(direct.GetDistortionMeshes().GetEyeMeshID(1), 0) << "separate eyes are shown through one distortion mesh each";
    EXPECT_EQ(direct.GetDistortionMeshes().GetCombinedMeshID(), 0);
    // One record from two calls: ResolveFrame issues nothing when rendering directly, so this is
    // the mirror's.
    ASSERT_EQ(claiming.issued.size(), 1u);
    EXPECT_EQ(claiming.issued[0].textureId, direct.GetDeviceBuffer(0).textures[1]->GetTextureID().m_ID);
    EXPECT_EQ(claiming.issued[0].values[0], 1);
    // Mode 5 shows the right eye just as mode 2 does, but the flag is set for mode 2 alone.
    EXPECT_EQ(claiming.issued[0].values[1], 0);
}

TEST_F(VREyeTextureSetTest, AnEyeCaptureIsReadIntoANewImageAndItsTextureDestroyed)
{
    plugin.values.eyeTextureLayoutMask = 1;
    plugin.values.eyeTextureWidth = 64;
    plugin.values.eyeTextureHeight = 32;
    plugin.values.eyeTextureBufferCount = 1;
    VRDevice& vr = MakeDevice();
    ASSERT_TRUE(vr.IsActive());
    struct Case
    {
        int32_t width, height, eye;
        int expectedWidth, expectedHeight;
    };
    // One size that is not positive discards both: -1 by 20 gives the default and not a height of
    // 20. The default is 2 * 64 = 128 by 32 whichever eye is asked for.
    const Case cases[] = {
        {0, 0, 2, 128, 32},   // no size: both eyes side by side
        {-1, 20, 0, 128, 32},
        {40, 20, 1, 40, 20},
    };
    for (const Case& c : cases)
    {
        RenderTexture* capture = static_cast<RenderTexture*>(vr.BeginEyeCapture(c.width, c.height, c.eye));
        ASSERT_NE(capture, nullptr);
        // Taken before the capture ends, because the pointer is dead afterwards. Looking the ID up
        // then shows whether the object still exists.
        const int32_t id = capture->GetInstanceID();
        EXPECT_EQ(capture->GetDesc().width, c.expectedWidth);
        EXPECT_EQ(capture->GetDesc().height, c.expectedHeight);
        // The caller owns the image handed back, so it is held in a smart pointer that deletes it
        // at the end of the row.
        std::unique_ptr<Image> image(static_cast<Image*>(vr.EndEyeCapture()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), c.expectedWidth);
        EXPECT_EQ(image->GetHeight(), c.expectedHeight);
        EXPECT_EQ(image->GetFormat(), 4);
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << "the capture texture is gone";
        EXPECT_EQ(vr.EndEyeCapture(), nullptr) << "nothing left to capture";
    }
    // A window closed during a capture takes the capture with it.
    RenderTexture* capture = static_cast<RenderTexture*>(vr.BeginEyeCapture(0, 0, 0));
    ASSERT_NE(capture, nullptr);
    const int32_t id = capture->GetInstanceID();
    // Disabling while a capture is pending must destroy its texture, since EndEyeCapture is never
    // called for it.
    vr.SetEnabled(false);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(vr.BeginEyeCapture(0, 0, 0), nullptr) << "no eye textures, no capture";
}
