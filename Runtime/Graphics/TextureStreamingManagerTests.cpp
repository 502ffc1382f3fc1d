/*
 * Exercises the streaming manager from outside: which textures take a slot, how the quality
 * level's settings reach it, and what its per-frame callback does to the handed views. The manager
 * is created and destroyed with the Texture2D class, so the fixture brackets each test with that
 * class's initialisation and cleanup. The quality functions and the streaming data are global
 * state that the tests change, and the fixture puts both back.
 */
#include "Runtime/Graphics/TextureStreamingManager.h"

#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/TextureStreamingData.h"

void InstallTextureQualityFunctions();

namespace
{
class TextureStreamingManagerTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        Texture2D::InitializeClass();
    }
    void TearDown() override
    {
        TextureTest::TearDown();  // the textures leave the manager first
        Texture2D::CleanupClass();
        // These globals outlive the manager: without the reset, device support or quality
        // functions set by one test would carry over into the next.
        SetQualityApplyFunctions(QualityApplyFunctions());
        GetTextureStreamingData() = TextureStreamingData();
    }
    // An 8 by 8 image has a full chain of four mips: 8, 4, 2 and 1.
    Texture2D* MakeTexture(bool streamed)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        texture->SetStreamingMipmaps(streamed);
        // Streamed textures have a chain of mips; a single mip is never streamed.
        EXPECT_TRUE(texture->InitializeStorage(8, 8, kTexFormatRGBA32, streamed ? uint32_t(kTex2DCreateMips) : 0u, 1, streamed ? 4 : 1));
        return texture;
    }
};
} // namespace

TEST_F(TextureStreamingManagerTest, TexturesTakeSlotsWhileStreamingIsActiveAndLeaveThemWhenGone)
{
    TextureStreamingManager& streaming = *GetTextureStreamingManager();
    Texture2D* before = MakeTexture(true);
    EXPECT_EQ(before->GetStreamingIndex(), Texture2D::kNotStreamed);  // streaming not active yet

    streaming.SetActive(true);
    Texture2D* first = MakeTexture(true);
    Texture2D* second = MakeTexture(true);
    Texture2D* plain = MakeTexture(false);
    // Index 0 shows that the activation left `before` out: live textures are registered only on a
    // device that streams mips, and this test never sets that support.
    EXPECT_EQ(first->GetStreamingIndex(), 0);
    EXPECT_EQ(second->GetStreamingIndex(), 1);
    EXPECT_EQ(plain->GetStreamingIndex(), Texture2D::kNonStreamedSlot);
    EXPECT_EQ(streaming.GetStreamedTextureCount(), 2);
    EXPECT_EQ(streaming.GetNonStreamedTextureCount(), 1);
    // One 8 by 8 mip at 4 bytes a pixel; the streamed textures add nothing to this sum.
    EXPECT_EQ(streaming.GetNonStreamedMemory(), 256u);

    // A freed slot is taken again; a reset leaves the manager.
    m_Created.erase(std::find(m_Created.begin(), m_Created.end(), first));
    Object::DestroyPersistentAware(first);
    EXPECT_EQ(streaming.GetStreamedTextureCount(), 1);
    Texture2D* third = MakeTexture(true);
    // The second texture keeps index 1 throughout, as freeing a slot moves no other entry.
    EXPECT_EQ(third->GetStreamingIndex(), 0);
    plain->ResetToDefaults();
    EXPECT_EQ(plain->GetStreamingIndex(), Texture2D::kNotStreamed);
    EXPECT_EQ(streaming.GetNonStreamedTextureCount(), 0);
    EXPECT_EQ(streaming.GetNonStreamedMemory(), 0u);
}

TEST_F(TextureStreamingManagerTest, TheQualityLevelSetsActiveBudgetAndRenderersPerFrame)
{
    InstallTextureQualityFunctions();
    const QualityApplyFunctions& apply = GetQualityApplyFunctions();
    ASSERT_NE(apply.setStreamingSettings, nullptr);
    TextureStreamingManager& streaming = *GetTextureStreamingManager();
    struct Case
    {
        bool deviceStreams, active;
        uint64_t budget;
        int renderers, kept;
        bool running;
    };
    // The rows share one manager, so their order matters: the 64 taken in row two is what rows
    // three and four must still find. Row four also needs the active state applied before the
    // count, or 32 would be accepted.
    const Case cases[] = {
        {false, true, 1u << 20, 64, 512, false},  // a device without mip streaming keeps the default
        {true, true, 1u << 20, 64, 64, true},
        {true, true, 0, -1, 64, false},           // no budget; renderers unchanged
        {true, false, 1u << 20, 32, 64, false},   // inactive: the count is not taken
    };
    for (const Case& c : cases)
    {
        GetTextureStreamingData().supported = c.deviceStreams;
        apply.setStreamingSettings(c.active, c.budget, c.renderers);
        EXPECT_EQ(streaming.IsActive(), c.active) << c.renderers;
        EXPECT_EQ(streaming.GetMemoryBudget(), c.budget) << c.renderers;
        EXPECT_EQ(streaming.GetRenderersPerFrame(), c.kept) << c.renderers;
        EXPECT_EQ(apply.getStreamingRenderersPerFrame(), c.kept) << c.renderers;
        EXPECT_EQ(streaming.IsStreamingRunning(), c.running) << c.renderers;
    }
}

TEST_F(TextureStreamingManagerTest, EachFrameDropsTheViewsHandedToTheRecordAndTheStepLeavesWithTheManager)
{
    PlayerLoopCallback update = GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateTextureStreamingManager];
    ASSERT_NE(update, nullptr);
    GetTextureStreamingData().AddView(StreamingView());
    GetTextureStreamingData().AddView(StreamingView());
    // Streaming was never activated here, so the views must go even when no mip choice runs.
    update();
    EXPECT_TRUE(GetTextureStreamingData().views.empty());
    Texture2D::CleanupClass();
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateTextureStreamingManager], nullptr);
    EXPECT_EQ(GetTextureStreamingManager(), nullptr);
    // TearDown cleans the class up again, so it must be initialised once more.
    Texture2D::InitializeClass();
}
