/*
 * Stands in for a real player by answering queries from public fields and recording the requests
 * it gets, with no decoding or clock behind them. Seeks wait in a queue until the test calls
 * CompleteSeek, so the test decides when their callbacks run. The factory logs creation requests
 * and hands each new playback the address of its own `last` pointer, through which the playback's
 * destructor clears it.
 */
#pragma once
// Test support: a platform playback whose readiness, status, frames and times the test
// sets, and a factory that makes it for the platform's media kinds (0) so that players
// and the playback manager run against it. The factory remembers the playback it made
// last and forgets it when the manager deletes it.

#include <vector>

#include "Modules/Video/VideoPlayback.h"

class TestVideoNativePlayback : public VideoNativePlayback
{
public:
    explicit TestVideoNativePlayback(TestVideoNativePlayback** owner) : m_Owner(owner) {}
    ~TestVideoNativePlayback() override
    {
        ReleaseAudioOutputs();
        // Clears the slot only while it still points here: if a second playback has been created
        // since, deleting the first leaves `last` on the second.
        if (m_Owner != nullptr && *m_Owner == this)
            *m_Owner = nullptr;
    }

    struct AudioTargetCall
    {
        uint16_t track;
        bool enabled;
        bool apiOnly;
        int32_t source;
    };

    bool IsPlaying() const override { return playing; }
    bool CanSetTime() const override { return true; }
    double GetTime() const override { return time; }
    bool CanStep() const override { return true; }
    bool GetLoop() const override { return loop; }
    void SetLoop(bool value) override { loop = value; }
    uint32_t GetWidth() const override { return width; }
    uint32_t GetHeight() const override { return height; }
    float GetFrameRate() const override { return frameRate; }
    // With the defaults, 100 frames at 25 fps give 4 seconds; a frame rate of zero or less gives 0
    // rather than a division by zero.
    float GetDuration() const override { return frameRate > 0 ? static_cast<float>(frameCount) / frameRate : 0.0f; }
    uint64_t GetFrameCount() const override { return frameCount; }
    int32_t GetPixelFormat() const override { return pixelFormat; }
    int32_t GetStatus() const override { return status; }
    bool IsReady() const override { return ready; }
    bool CanSetSkipOnDrop() const override { return canSetSkipOnDrop; }
    void SetSkipOnDrop(bool value) override
    {
        // When the capability is off the request is dropped silently and the old value stays.
        if (canSetSkipOnDrop)
            skipOnDrop = value;
    }
    bool GetSkipOnDrop() const override { return skipOnDrop; }
    uint16_t GetAudioTrackCount() const override { return 1; }
    core::string GetAudioLanguageCode(uint16_t) const override { return core::string(); }
    uint16_t GetAudioChannelCount(uint16_t) const override { return 2; }
    uint32_t GetAudioSampleRate(uint16_t) const override { return 48000; }
    bool SupportsDirectAudio() const override { return directAudio; }
    float GetDirectAudioVolume(uint16_t) const override { return 1.0f; }
    void SetDirectAudioVolume(uint16_t track, float volume) override { volumes.push_back({track, volume}); }
    bool GetDirectAudioMute(uint16_t) const override { return false; }
    void SetDirectAudioMute(uint16_t, bool) override {}
    void Play() override
    {
        playing = true;
        // Counts every call, even when already playing, and neither Pause nor Stop resets it.
        ++starts;
    }
    void Pause() override { playing = false; }
    void Stop() override { playing = false; }
    // Only queues the request: `time` stays as it is. A time seek stores frame -1 and a frame seek
    // stores time -1.0, which tells the two apart in `seeks`.
    void SeekToTime(SeekCallback callback, void* userData, double value) override { seeks.push_back({callback, userData, value, -1}); }
    void SeekToFrame(int64_t frame, SeekCallback callback, void* userData) override { seeks.push_back({callback, userData, -1.0, frame}); }
    void StepForward() override {}
    float GetPlaybackRate() const override { return rate; }
    void SetPlaybackRate(float value) override { rate = value; }
    bool TryGetFrame(Texture*, int64_t& frameIndex) override
    {
        // The index is written even when no frame is reported. The texture is left untouched and
        // `nextFrame` does not advance, so repeated calls give the same answer until the test
        // changes the fields.
        frameIndex = nextFrame;
        return hasFrame;
    }

    struct SeekRequest
    {
        SeekCallback callback;
        void* userData;
        double time;
        int64_t frame;
    };
    struct VolumeCall
    {
        uint16_t track;
        float volume;
    };

    // Finishes the oldest pending seek; `seeks` must not be empty. It does not move `time`, so a
    // test that expects a new position sets it itself.
    void CompleteSeek()
    {
        SeekRequest seek = seeks.front();
        // The entry is copied and removed before the callback runs, because the callback may seek
        // again and grow the vector.
        seeks.erase(seeks.begin());
        if (seek.callback != nullptr)
            seek.callback(seek.userData);
    }

    bool playing = false;
    bool ready = false;
    int32_t status = 0;
    double time = 0.0;
    bool loop = false;
    uint32_t width = 16;
    uint32_t height = 16;
    float frameRate = 25.0f;
    uint64_t frameCount = 100;
    int32_t pixelFormat = 0;
    bool canSetSkipOnDrop = true;
    bool skipOnDrop = true;
    bool directAudio = true;
    float rate = 1.0f;
    int64_t nextFrame = 0;
    bool hasFrame = false;
    int starts = 0;
    std::vector<SeekRequest> seeks;
    std::vector<VolumeCall> volumes;

private:
    // Not owned; the slot it points to must outlive this playback, as the destructor reads it.
    TestVideoNativePlayback** m_Owner;
};

class TestVideoNativePlaybackFactory : public VideoNativePlaybackFactory
{
public:
    bool CanCreate(int32_t kind, bool) const override { return kind == 0; }
    VideoNativePlayback* Create(const VideoPlaybackRequest& request, uint32_t) override
    {
        // Logged before the refusal check, so refused requests are counted too.
        requests.push_back(request);
        if (refuse)
            return nullptr;
        // The playback keeps the address of this member, so the factory must stay in place until
        // its playbacks are deleted. The factory itself never deletes them.
        last = new TestVideoNativePlayback(&last);
        last->status = createdStatus;
        return last;
    }
    void ProcessPlatformEvents() override {}

    TestVideoNativePlayback* last = nullptr;
    std::vector<VideoPlaybackRequest> requests;
    bool refuse = false;
    int32_t createdStatus = 0;
};
