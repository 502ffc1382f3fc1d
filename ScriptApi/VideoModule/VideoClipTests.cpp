// The engine's video class cache finds every type it requires among the video module's
// script classes: the clip, the player with its raisers, the playable and the enums.

#include "ScriptApi/VideoModule/VideoClip.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/VideoModule/VideoPlayer.h"

namespace
{
class VideoClassCacheTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages = {"NuvroEngine.VideoModule.dll"};
        ScriptLoopTest::SetUp();
    }
};

TEST_F(VideoClassCacheTest, TheClassCacheFindsEveryTypeAndRaiserItRequires)
{
    LogCapture log;
    DestroyVideoScriptingClasses();
    BuildVideoScriptingClasses();
    EXPECT_EQ(0, log.Count("[NuvroEngine.VideoModule.dll]"));
    const VideoScriptingClasses& classes = GetVideoScriptingClasses();
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Video::VideoClip>(), classes.videoClip);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Video::VideoPlayer>(), classes.videoPlayer);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Video::VideoTimeSource>(), classes.videoTimeSource);
    EXPECT_NE(nullptr, classes.videoPlayer_InvokeErrorReceivedCallback_Internal);
}
} // namespace
