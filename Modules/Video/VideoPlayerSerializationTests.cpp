#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Video/VideoPlayerTestFixture.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
using VideoPlayerSerializationTest = VideoPlayerTest;

dynamic_array<uint8_t> Write(VideoPlayer& player, int options)
{
    StreamWriteTransfer writer(options);
    player.WriteToStream(writer);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

TEST_F(VideoPlayerSerializationTest, RoundTripsInBothByteOrdersAndEndsWithTheCountAndTheFlags)
{
    VideoPlayer* player = NewObject<VideoPlayer>();
    player->Reset();
    player->m_TargetCameraAlpha = 0.5f;
    player->m_TargetCamera3DLayout = 2;
    player->m_TimeReference = kVideoTimeInternal;
    player->m_TargetMaterialProperty = "_BaseMap";
    player->m_RenderMode = kVideoRenderMaterialOverride;
    player->m_AspectRatio = kVideoAspectStretch;
    player->m_DataSource = kVideoSourceURL;
    player->m_PlaybackSpeed = 2.0f;
    player->m_AudioOutputMode = kVideoAudioOutputAPIOnly;
    player->m_Url = "https://cdn.example/a.mp4";
    player->m_ControlledAudioTrackCount = 3;
    player->m_EnabledAudioTracks.assign(3, true);
    player->m_EnabledAudioTracks[1] = false;
    player->m_TargetAudioSources.assign(3, PPtr<AudioSource>());
    player->m_DirectAudioVolumes.assign(3, 0.75f);
    player->m_DirectAudioMutes.assign(3, false);
    player->m_DirectAudioMutes[2] = true;
    player->m_PlayOnAwake = false;
    player->m_SkipOnDrop = true;
    player->m_Looping = true;
    player->m_WaitForFirstFrame = false;
    player->m_FrameReadyEventEnabled = true;

    for (int options : {0, int(kSwapEndianess)})
    {
        const dynamic_array<uint8_t> bytes = Write(*player, options);
        ASSERT_GE(bytes.size(), 7u);
        // The UInt16 count, then the five flags in their order.
        const uint8_t* tail = bytes.data() + bytes.size() - 7;
        const uint16_t count = options == 0 ? uint16_t(tail[0] | (tail[1] << 8)) : uint16_t((tail[0] << 8) | tail[1]);
        EXPECT_EQ(3, count);
        EXPECT_EQ(0, tail[2]) << "play on awake";
        EXPECT_EQ(1, tail[3]) << "skip on drop";
        EXPECT_EQ(1, tail[4]) << "looping";
        EXPECT_EQ(0, tail[5]) << "wait for first frame";
        EXPECT_EQ(1, tail[6]) << "frame-ready events";

        VideoPlayer* copy = NewObject<VideoPlayer>();
        StreamReadTransfer reader(bytes.data(), bytes.size(), options);
        copy->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(0.5f, copy->m_TargetCameraAlpha);
        EXPECT_EQ(2, copy->m_TargetCamera3DLayout);
        EXPECT_EQ(kVideoTimeInternal, copy->m_TimeReference);
        EXPECT_EQ(std::string("_BaseMap"), copy->m_TargetMaterialProperty.c_str());
        EXPECT_EQ(kVideoRenderMaterialOverride, copy->m_RenderMode);
        EXPECT_EQ(kVideoAspectStretch, copy->m_AspectRatio);
        EXPECT_EQ(kVideoSourceURL, copy->m_DataSource);
        EXPECT_EQ(2.0f, copy->m_PlaybackSpeed);
        EXPECT_EQ(kVideoAudioOutputAPIOnly, copy->m_AudioOutputMode);
        EXPECT_EQ(std::string("https://cdn.example/a.mp4"), copy->m_Url.c_str());
        ASSERT_EQ(3u, copy->m_EnabledAudioTracks.size());
        EXPECT_FALSE(copy->m_EnabledAudioTracks[1]);
        ASSERT_EQ(3u, copy->m_DirectAudioVolumes.size());
        EXPECT_EQ(0.75f, copy->m_DirectAudioVolumes[2]);
        ASSERT_EQ(3u, copy->m_DirectAudioMutes.size());
        EXPECT_TRUE(copy->m_DirectAudioMutes[2]);
        EXPECT_EQ(3u, copy->m_TargetAudioSources.size());
        EXPECT_EQ(3, copy->m_ControlledAudioTrackCount);
        EXPECT_FALSE(copy->m_PlayOnAwake);
        EXPECT_TRUE(copy->m_Looping);
        EXPECT_FALSE(copy->m_WaitForFirstFrame);
        EXPECT_TRUE(copy->m_FrameReadyEventEnabled);
        Object::DestroyPersistentAware(copy);
    }
    Object::DestroyPersistentAware(player);
}

TEST_F(VideoPlayerSerializationTest, ACutShortStreamFailsInsteadOfReadingPastIt)
{
    VideoPlayer* player = NewObject<VideoPlayer>();
    player->Reset();
    player->m_Url = "https://cdn.example/a.mp4";
    const dynamic_array<uint8_t> bytes = Write(*player, 0);
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(3)})
    {
        VideoPlayer* copy = NewObject<VideoPlayer>();
        StreamReadTransfer reader(bytes.data(), cut, 0);
        copy->ReadFromStream(reader);
        EXPECT_TRUE(reader.HasFailed()) << cut;
        Object::DestroyPersistentAware(copy);
    }
    Object::DestroyPersistentAware(player);
}
} // namespace
