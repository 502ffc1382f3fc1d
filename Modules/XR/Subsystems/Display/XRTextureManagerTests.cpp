#include "Modules/XR/Subsystems/Display/XRTextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
XRTextureDesc Desc(int32_t color, int32_t depth, int32_t width = 64, int32_t height = 32)
{
    XRTextureDesc desc{};
    desc.colorFormat = color;
    desc.depthFormat = depth;
    desc.width = width;
    desc.height = height;
    return desc;
}

class XRTextureManagerTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        ResetXRTextureIds();
    }
    void TearDown() override
    {
        manager.reset();
        ResetXRTextureIds();
        RenderTargetTest::TearDown();
    }

    std::unique_ptr<XRTextureManager> manager = std::make_unique<XRTextureManager>();
};
} // namespace

TEST_F(XRTextureManagerTest, ARequestedTextureIsMadeWithItsDescriptionAtTheNextProcessing)
{
    LogCapture log;
    XRTextureDesc desc = Desc(kXRColorFormatBGRA32, kXRDepthFormat16, 128, 96);
    desc.flags = kXRTextureFlagSRGB;
    const int32_t id = manager->RequestCreateTexture(desc);
    EXPECT_EQ(id, 1) << "ids start at one";
    EXPECT_EQ(manager->FindTexture(id), nullptr) << "not before processing";
    manager->ProcessRequests();
    RenderTexture* texture = manager->FindTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_STREQ(texture->GetName(), "XR Texture [1]");
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_EQ(texture->GetDataWidth(), 128);
    EXPECT_EQ(texture->GetDataHeight(), 96);
    EXPECT_EQ(int(texture->GetDesc().colorFormat), 20);
    EXPECT_EQ(int(texture->GetDesc().depthFormat), 1);
    EXPECT_NE(texture->GetDesc().flags & kRTFlagSRGB, 0u);
    EXPECT_NE(texture->GetDesc().flags & kRTFlagEyeTexture, 0u);
    EXPECT_EQ(texture->GetDesc().flags & kRTFlagMipMap, 0u);
    const std::string& console = log.ConsoleText();
    EXPECT_NE(console.find("RequestCreateTexture\n"), std::string::npos);
    EXPECT_NE(console.find("SetupRenderTextureFromXRRequest (id: 1 col: "), std::string::npos);
    EXPECT_NE(console.find("RenderTexture->Create\n"), std::string::npos);
    EXPECT_EQ(manager->FindRecord(id)->desc.color, uint64_t(uintptr_t(texture->GetNativeTexturePtr()))) << "the engine's colour texture is handed back";
}

TEST_F(XRTextureManagerTest, ADepthOnlyTextureWithoutDepthAndASharedUnknownColourGetDefaults)
{
    // Set up without creating: the render texture's own creation later gives a depth-only
    // texture a 16-bit buffer.
    XRTextureRecord record;
    manager->SetupRenderTextureFromXRRequest(5, Desc(kXRColorFormatNone, kXRDepthFormatNone), record);
    ASSERT_NE(record.texture, nullptr);
    EXPECT_EQ(int(record.texture->GetDesc().colorFormat), 1) << "depth-only format";
    EXPECT_EQ(int(record.texture->GetDesc().depthFormat), 0) << "and no depth buffer";
    EXPECT_FALSE(record.colorFromPlugin);
    EXPECT_STREQ(record.texture->GetName(), "XR Texture [5]");
    DestroyObjectImmediate(record.texture, true);

    XRTextureDesc share = Desc(kXRColorFormatShare, kXRDepthFormat24);
    share.color = 77;  // no texture has this id
    const int32_t shared = manager->RequestCreateTexture(share);
    manager->ProcessRequests();
    ASSERT_NE(manager->FindTexture(shared), nullptr);
    EXPECT_EQ(int(manager->FindTexture(shared)->GetDesc().colorFormat), 0) << "the default colour";
    EXPECT_EQ(manager->FindRecord(shared)->sharedColor, nullptr);
}

TEST_F(XRTextureManagerTest, ACreateAndADestroyOfOneIdInOneFrameMakeThenFreeTheTexture)
{
    const int32_t id = manager->RequestCreateTexture(Desc(kXRColorFormatRGBA32, kXRDepthFormat24));
    EXPECT_TRUE(manager->RequestDestroyTexture(id));
    EXPECT_TRUE(manager->RequestDestroyTexture(999)) << "an unknown id is ignored when processed";
    LogCapture log;
    manager->ProcessRequests();
    EXPECT_NE(log.ConsoleText().find("RenderTexture->Create\n"), std::string::npos);
    EXPECT_EQ(manager->GetTextureCount(), 0u);
    EXPECT_EQ(manager->FindTexture(id), nullptr);
    EXPECT_FALSE(manager->HasPendingRequests());
}

TEST_F(XRTextureManagerTest, IdsRiseAcrossManagersAndThreads)
{
    EXPECT_EQ(manager->RequestCreateTexture(Desc(0, 0)), 1);
    XRTextureManager other;
    EXPECT_EQ(other.RequestCreateTexture(Desc(0, 0)), 2);
    int32_t fromWorker = 0;
    std::thread worker([&] { fromWorker = other.RequestCreateTexture(Desc(0, 0)); });
    worker.join();
    EXPECT_EQ(fromWorker, 3);
    other.ProcessRequests();
    EXPECT_NE(other.FindTexture(3), nullptr);
}

TEST_F(XRTextureManagerTest, TheMainThreadFindingTheRingFullIsRefusedInsteadOfWaitingForItself)
{
    LogCapture log;
    int32_t accepted = 0;
    int32_t id = 0;
    while ((id = manager->RequestCreateTexture(Desc(0, 0))) != kXRTextureIdNone)
        ++accepted;
    EXPECT_GT(accepted, 0);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    manager->ProcessRequests();
    EXPECT_EQ(manager->GetTextureCount(), size_t(accepted));
    EXPECT_NE(manager->RequestCreateTexture(Desc(0, 0)), kXRTextureIdNone) << "room again once processed";
}
