/*
 * Tests a pool of temporary render textures and graphics buffers by requesting, releasing and
 * ageing them, then reading its counters, the log and the calls recorded by the test device. The
 * fixture installs a new pool per test and routes the camera and colour space queries to functions
 * driven by two file-level variables. A request looks for a free entry with a matching descriptor
 * and otherwise creates a texture; a release puts it back on the free list, where collection
 * passes age it until it is destroyed. Later tests cover destruction behind the pool's back and
 * the stereo pairs that draw on the pool.
 */
#include <memory>
#include <unordered_set>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The camera and colour space hooks are plain function pointers and can't capture a fixture, so
// the values they report live at file scope.
bool s_HasPoolCamera = false;
bool PoolTestCamera(CurrentCameraInfo& info)
{
    if (!s_HasPoolCamera)
        return false;
    info.pixelRect = Rectf(0, 0, 1920, 1080);
    return true;
}
int s_PoolColorSpace = 1;
int PoolTestColorSpace() { return s_PoolColorSpace; }

// Runs each test against its own pool, so created, free and in-use counts start from nothing and
// can be compared with exact numbers.
class RenderBufferManagerTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        // File-level variables keep their values from one test to the next, so both are put back
        // before the hooks are installed.
        s_HasPoolCamera = false;
        s_PoolColorSpace = 1;
        // The service table is shared with other tests, so the function it held is saved before it
        // is replaced and written back in TearDown.
        m_PreviousColorSpace = GetGfxDeviceServices().getActiveColorSpace;
        GetGfxDeviceServices().getActiveColorSpace = &PoolTestColorSpace;
        RenderTargetCameraFunctions functions;
        functions.getCurrentCamera = &PoolTestCamera;
        SetRenderTargetCameraFunctions(functions);
        m_Pool = std::make_unique<RenderBufferManager>();
        SetRenderBufferManager(m_Pool.get());
    }
    void TearDown() override
    {
        // The registration holds a raw pointer, so it is cleared before the pool is destroyed; the
        // other order would leave it dangling for a moment.
        SetRenderBufferManager(nullptr);
        m_Pool.reset();
        GetGfxDeviceServices().getActiveColorSpace = m_PreviousColorSpace;
        RenderTargetTest::TearDown();
    }
    // Returns a new descriptor on each call. A request takes its descriptor by non-const reference
    // and may rewrite its sizes and flags, so tests that compare requests start from a new one.
    static RenderTextureDesc Desc(int width = 64, int height = 32)
    {
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.colorFormat = 0;
        return desc;
    }

    std::unique_ptr<RenderBufferManager> m_Pool;
    int (*m_PreviousColorSpace)() = nullptr;
};

TEST_F(RenderBufferManagerTest, ReusesOnlyTheExactDescriptor)
{
    RenderTextureDesc base = Desc();
    RenderTexture* first = m_Pool->GetTempBuffer(base);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 64x32");
    EXPECT_EQ(first->GetHideFlags(), 61u);
    // The texture is free from here on, so a later request that returns another one does so
    // because the descriptors differ, not because this one is in use.
    m_Pool->ReleaseTempBuffer(first);

    struct Case
    {
        const char* name;
        void (*change)(RenderTextureDesc&);
    };
    // One field differs from the base in each case. The flip case clears its bit instead of
    // setting it, so it relies on a default descriptor having that bit set.
    const Case cases[] = {
        {"memoryless word", [](RenderTextureDesc& d) { d.memoryless = kRTMemorylessDepth; }},
        {"random-write flag", [](RenderTextureDesc& d) { d.flags |= kRTFlagRandomWrite; }},
        {"bind-multisampled flag", [](RenderTextureDesc& d) { d.flags |= kRTFlagBindMS; }},
        {"flip flag", [](RenderTextureDesc& d) { d.flags &= ~kRTFlagFlip; }},
        {"xr usage", [](RenderTextureDesc& d) { d.vrUsage = 2; }},
        {"depth format", [](RenderTextureDesc& d) { d.depthFormat = 1; }},
    };
    for (const Case& c : cases)
    {
        RenderTextureDesc changed = Desc();
        c.change(changed);
        RenderTexture* other = m_Pool->GetTempBuffer(changed);
        EXPECT_NE(other, first) << c.name;
        // The changed textures become free entries too, so each later case must also miss those
        // left by the earlier ones.
        m_Pool->ReleaseTempBuffer(other);
    }
    RenderTextureDesc same = Desc();
    EXPECT_EQ(m_Pool->GetTempBuffer(same), first);
    // One texture for the base and one for each of the six cases make 7; the last request must not
    // add to that.
    EXPECT_EQ(m_Pool->GetCreatedCount(), 1 + int(sizeof(cases) / sizeof(cases[0])));
}

TEST_F(RenderBufferManagerTest, RelativeSizesNeedTheCurrentCamera)
{
    // Sizes of zero or below are relative to the camera. With the 1920x1080 test camera, width 0
    // becomes 1920 and height -2 becomes 1080 / 2 = 540; without a camera the request yields null.
    RenderTextureDesc desc = Desc(0, -2);
    EXPECT_EQ(m_Pool->GetTempBuffer(desc), nullptr);
    s_HasPoolCamera = true;
    desc = Desc(0, -2);
    RenderTexture* texture = m_Pool->GetTempBuffer(desc);
    ASSERT_NE(texture, nullptr);
    // The resolved sizes are written back into the caller's descriptor as well as given to the
    // texture.
    EXPECT_EQ(desc.width, 1920);
    EXPECT_EQ(desc.height, 540);
    EXPECT_EQ(texture->GetDataWidth(), 1920);
    EXPECT_EQ(texture->GetDataHeight(), 540);

    struct Case
    {
        const char* name;
        RenderTextureDesc desc;
    };
    // The camera is still present here, so the relative cube isn't refused for want of one. The 48
    // cube has equal sides, but 48 is not a power of two.
    RenderTextureDesc wideCube = Desc(64, 32), oddCube = Desc(48, 48), relativeCube = Desc(0, 0), noSamples = Desc();
    wideCube.dimension = oddCube.dimension = relativeCube.dimension = kTexDimCUBE;
    noSamples.antiAliasing = 0;
    const Case refused[] = {{"cube of unequal sides", wideCube}, {"cube of 48", oddCube}, {"relative cube", relativeCube}, {"no samples", noSamples}};
    for (const Case& c : refused)
    {
        RenderTextureDesc copy = c.desc;
        EXPECT_EQ(m_Pool->GetTempBuffer(copy), nullptr) << c.name;
    }
}

TEST_F(RenderBufferManagerTest, ReleaseChecksAndRefreshes)
{
    RenderTexture* foreign = NewObject<RenderTexture>();
    foreign->ResetToDefaults();
    {
        LogCapture log;
        m_Pool->ReleaseTempBuffer(foreign);
        m_Pool->ReleaseTempBuffer(nullptr);
        // Two releases but one record: the foreign texture is reported with its own ID, while
        // releasing null is silent.
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].message, "Attempting to release a non-temporary RenderTexture as a temporary texture.");
        EXPECT_EQ(log.Records()[0].instanceID, foreign->GetInstanceID());
    }
    // The refused release leaves the texture with its creator, so the test destroys it itself.
    Object::DestroyPersistentAware(foreign);

    RenderTextureDesc desc = Desc();
    RenderTexture* texture = m_Pool->GetTempBuffer(desc);
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 1u);
    m_Pool->ReleaseTempBuffer(texture);
    m_Pool->GarbageCollect(15);
    // A second release refreshes the entry's tick and keeps one free entry.
    m_Pool->ReleaseTempBuffer(texture);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 1u);
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);
    // The ID is kept because the pointer will dangle once the pool destroys the texture; looking
    // the ID up tells whether the object still exists.
    const int instanceID = texture->GetInstanceID();
    // These 15 passes reach the maximum age without exceeding it, and the 16th below drops the
    // entry. Had the second release not refreshed the tick, the earlier pass would count as well
    // and the texture would be gone by the end of this loop.
    for (int pass = 0; pass < 15; ++pass)
        m_Pool->GarbageCollect(15);
    EXPECT_NE(PPtr<Object>::Dereference(instanceID), nullptr);
    m_Pool->GarbageCollect(15);
    EXPECT_EQ(PPtr<Object>::Dereference(instanceID), nullptr);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 0u);
}

// A handed-out texture's surfaces are announced as fresh (unless the request's bit 6 asks
// not to), a returned one's as discarded; a second release tells the device nothing.
// A script may destroy a temporary (its hide flags do not stop it): its record leaves the
// pool, and the next request of the descriptor gets another free texture or a new one.
TEST_F(RenderBufferManagerTest, DestroyedTemporariesLeaveThePool)
{
    RenderTextureDesc desc = Desc();
    RenderTexture* older = m_Pool->GetTempBuffer(desc);
    RenderTexture* newer = m_Pool->GetTempBuffer(desc);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    m_Pool->ReleaseTempBuffer(older);
    m_Pool->ReleaseTempBuffer(newer);
    ASSERT_EQ(m_Pool->GetFreeTextureCount(), 2u);

    // The list's head, the most recently released, goes: the other one is handed out.
    Object::DestroyPersistentAware(newer);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 1u);
    EXPECT_EQ(m_Pool->GetTempBuffer(desc), older);
    // One in use goes: nothing is left in use.
    Object::DestroyPersistentAware(older);
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);

    // The last free one goes: the list goes with it and a new texture is made.
    RenderTexture* alone = m_Pool->GetTempBuffer(desc);
    ASSERT_NE(alone, nullptr);
    m_Pool->ReleaseTempBuffer(alone);
    Object::DestroyPersistentAware(alone);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 0u);
    // The created count is cumulative and doesn't fall when textures are destroyed, so the test
    // compares against its value just before the request.
    const int created = m_Pool->GetCreatedCount();
    RenderTexture* fresh = m_Pool->GetTempBuffer(desc);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(m_Pool->GetCreatedCount(), created + 1);
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 1u);
    m_Pool->ReleaseTempBuffer(fresh);
    // A maximum age of -1 clears even an entry released just before, in a single pass.
    m_Pool->GarbageCollect(-1);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 0u);
}

// A free entry whose texture is gone without the pool hearing of it is dropped when a
// request finds it, and a new texture is made in its place.
TEST_F(RenderBufferManagerTest, AFreeEntryWithoutItsTextureIsSkipped)
{
    RenderTextureDesc desc = Desc();
    RenderTexture* lost = m_Pool->GetTempBuffer(desc);
    ASSERT_NE(lost, nullptr);
    m_Pool->ReleaseTempBuffer(lost);
    // Cutting the link to the pool's record first keeps the destruction from reaching the pool,
    // which therefore still counts one free entry below.
    lost->SetTemporaryPoolRecord(nullptr);
    Object::DestroyPersistentAware(lost);
    ASSERT_EQ(m_Pool->GetFreeTextureCount(), 1u);

    RenderTexture* replacement = m_Pool->GetTempBuffer(desc);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(m_Pool->GetCreatedCount(), 2);
    // Zero shows that the stale entry was removed during the request, not merely passed over.
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 0u);
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 1u);
    EXPECT_EQ(m_Pool->GetLiveTextures(), std::vector<RenderTexture*>{replacement});
}

TEST_F(RenderBufferManagerTest, TheDeviceHearsOfHandedOutAndReturnedSurfaces)
{
    RenderTextureDesc desc = Desc();
    // A depth format is set so that the depth surface calls can be counted beside the colour ones.
    desc.depthFormat = 2;
    m_Device.ClearCalls();
    RenderTexture* texture = m_Pool->GetTempBuffer(desc);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(m_Device.CountCalls("SetColorSurfaceClearParams"), 1);
    EXPECT_EQ(m_Device.CountCalls("SetDepthSurfaceClearParams"), 1);
    // Counts can't be negative, so a zero sum means that neither call was made.
    EXPECT_EQ(m_Device.CountCalls("SetColorSurfaceOption") + m_Device.CountCalls("SetDepthSurfaceOption"), 0);
    m_Pool->ReleaseTempBuffer(texture);
    m_Pool->ReleaseTempBuffer(texture);
    EXPECT_EQ(m_Device.CountCalls("SetColorSurfaceOption"), 1);
    EXPECT_EQ(m_Device.CountCalls("SetDepthSurfaceOption"), 1);

    RenderTextureDesc quiet = Desc();
    quiet.depthFormat = 2;
    // The bit silences the announcement on handing out but not the discard on release, hence the
    // one colour surface option call expected below.
    quiet.flags |= kRTFlagDepthCallerBit;
    m_Device.ClearCalls();
    m_Pool->ReleaseTempBuffer(m_Pool->GetTempBuffer(quiet));
    EXPECT_EQ(m_Device.CountCalls("SetColorSurfaceClearParams") + m_Device.CountCalls("SetDepthSurfaceClearParams"), 0);
    EXPECT_EQ(m_Device.CountCalls("SetColorSurfaceOption"), 1);
}

TEST_F(RenderBufferManagerTest, TexturesInUseOutliveCollections)
{
    RenderTextureDesc desc = Desc();
    RenderTexture* held = m_Pool->GetTempBuffer(desc);
    const int instanceID = held->GetInstanceID();
    // Age 0 is a limit that a free texture doesn't survive for one pass, so lasting 40 passes
    // shows that textures in use are not aged.
    for (int pass = 0; pass < 40; ++pass)
        m_Pool->GarbageCollect(0);
    EXPECT_EQ(PPtr<Object>::Dereference(instanceID), held);
    // Maximum age 0 drops every free entry at the next pass.
    m_Pool->ReleaseTempBuffer(held);
    m_Pool->GarbageCollect(0);
    EXPECT_EQ(PPtr<Object>::Dereference(instanceID), nullptr);
}

TEST_F(RenderBufferManagerTest, GammaSpaceDropsTheSRGBFlagBeforeLookup)
{
    s_PoolColorSpace = 0;
    RenderTextureDesc srgb = Desc();
    srgb.flags |= kRTFlagSRGB;
    RenderTexture* texture = m_Pool->GetTempBuffer(srgb);
    // The flag is removed from the caller's descriptor itself, before the search, which is why the
    // plain request below finds the same texture.
    EXPECT_EQ(srgb.flags & kRTFlagSRGB, 0u);
    m_Pool->ReleaseTempBuffer(texture);
    RenderTextureDesc plain = Desc();
    EXPECT_EQ(m_Pool->GetTempBuffer(plain), texture);
    // Released first, so that the mismatch in linear space comes from the flag and not from the
    // texture being in use.
    m_Pool->ReleaseTempBuffer(texture);

    s_PoolColorSpace = 1;
    RenderTextureDesc linear = Desc();
    linear.flags |= kRTFlagSRGB;
    RenderTexture* srgbTexture = m_Pool->GetTempBuffer(linear);
    EXPECT_NE(srgbTexture, texture);
    EXPECT_NE(linear.flags & kRTFlagSRGB, 0u);
}

TEST_F(RenderBufferManagerTest, PositionalRequestsBuildTheDescriptor)
{
    RenderTexture* texture = m_Pool->GetTempBuffer(32, 16, 1, 0, 1, kTempBufferRandomWrite | kTempBufferMipMaps, 1, kRTMemorylessColor);
    ASSERT_NE(texture, nullptr);
    const RenderTextureDesc& desc = texture->GetDesc();
    EXPECT_EQ(desc.depthFormat, 1);
    // The two requested options become descriptor flags, and the flip flag is set without being
    // asked for. Automatic mip generation stays off even though mipmaps were requested.
    EXPECT_EQ(desc.flags & (kRTFlagRandomWrite | kRTFlagMipMap | kRTFlagFlip), kRTFlagRandomWrite | kRTFlagMipMap | kRTFlagFlip);
    EXPECT_EQ(desc.flags & (kRTFlagAutoGenerateMips | kRTFlagSRGB), 0u);
    // The same request finds it again, whatever the texture made of the memoryless mode.
    m_Pool->ReleaseTempBuffer(texture);
    EXPECT_EQ(m_Pool->GetTempBuffer(32, 16, 1, 0, 1, kTempBufferRandomWrite | kTempBufferMipMaps, 1, kRTMemorylessColor), texture);
}

TEST_F(RenderBufferManagerTest, StereoPairsShareOrSplitByXRUsage)
{
    {
        // The inner scope ends the pair's life without a call to Release, so the counts after it
        // show what the destructor did.
        StereoRenderTexture pair;
        RenderTextureDesc shared = Desc();
        pair.Allocate(shared);
        ASSERT_FALSE(pair.IsNull());
        EXPECT_EQ(pair.GetTexture(1), pair.GetTexture(0));
        RenderTexture* first = pair.GetTexture(0);
        LogCapture log;
        // A second allocation, even of another size, is logged and ignored: the pair keeps its
        // texture and the pool still has one in use, so nothing was taken and lost.
        pair.Allocate(Desc(128, 128));
        EXPECT_TRUE(log.Contains("StereoRenderTexture already allocated."));
        EXPECT_EQ(pair.GetTexture(0), first);
        EXPECT_EQ(m_Pool->GetInUseTextureCount(), 1u);
    }
    // Destroying an allocated pair hands its texture back.
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 1u);

    StereoRenderTexture perEye;
    RenderTextureDesc split = Desc();
    // With this usage each eye gets its own texture, where the default above shares one between
    // both.
    split.vrUsage = 1;
    perEye.Allocate(split);
    EXPECT_NE(perEye.GetTexture(1), perEye.GetTexture(0));
    EXPECT_NE(perEye.GetTexture(1), nullptr);
    perEye.Release();
    EXPECT_TRUE(perEye.IsNull());
    // Capture starts after the valid release, so the message must come from releasing the already
    // empty pair.
    LogCapture log;
    perEye.Release();
    EXPECT_TRUE(log.Contains("Can't release a temp StereoRenderTexture that is not allocated."));
}

TEST_F(RenderBufferManagerTest, BuffersComeBackByKey)
{
    GfxBuffer* buffer = m_Pool->GetTempGfxBuffer(256, 0, 16);
    ASSERT_NE(buffer, nullptr);
    m_Pool->ReleaseTempGfxBuffer(buffer);
    EXPECT_EQ(m_Pool->GetFreeBufferCount(), 1u);
    // The first buffer is free at this point, so getting a different one shows that the third
    // argument is part of the key.
    GfxBuffer* other = m_Pool->GetTempGfxBuffer(256, 0, 32);
    EXPECT_NE(other, buffer);
    EXPECT_EQ(m_Pool->GetTempGfxBuffer(256, 0, 16), buffer);
    m_Pool->ReleaseTempGfxBuffer(buffer);
    m_Pool->ReleaseTempGfxBuffer(other);
    for (int pass = 0; pass < 2; ++pass)
        m_Pool->GarbageCollect(0);
    EXPECT_EQ(m_Pool->GetFreeBufferCount(), 0u);
}
}  // namespace
