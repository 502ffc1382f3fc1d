/*
 * Every answer this playback gives comes from a public field or a constant, so a test steers it by
 * writing fields between calls. No call moves time or frames on: Play only sets a flag, and the
 * position changes when the test writes clock.time. The seek methods append to the seeks list, and
 * CompleteSeek takes requests from its front and runs their callbacks.
 */
#pragma once
// Test support: a playback whose frames, time and state the test sets, with a presentation
// clock whose own time the test sets too. Seeks are recorded and completed when the test
// says so, so that a test sees both the request and its completion.

#include <vector>

#include "Modules/Video/VideoPlayback.h"

class TestVideoPlayback : public VideoPlayback
{
public:
    // GetTime of the playback reads this same time field, so the playback's time and its
    // presentation clock cannot drift apart in a test.
    class Clock : public VideoPresentationClock
    {
    public:
        double GetClockTime() const override { return time; }
        double GetClockSpeed() const override { return speed; }
        double time = 0.0;
        double speed = 1.0;
    };

    // The field a request does not use holds -1, which tells the two kinds apart: a seek to 2.5
    // seconds is stored with frame -1, a seek to frame 75 with time -1.0.
    struct SeekRequest
    {
        SeekCallback callback;
        void* userData;
        double time;
        int64_t frame;
    };

    // Runs while this class's fields and overrides still exist; from the base destructor a virtual
    // call would no longer reach them.
    ~TestVideoPlayback() override { ReleaseAudioOutputs(); }

    bool IsPlaying() const override { return playing; }
    bool CanSetTime() const override { return canSetTime; }
    double GetTime() const override { return clock.time; }
    bool CanStep() const override { return true; }
    bool GetLoop() const override { return loop; }
    void SetLoop(bool value) override { loop = value; }
    uint32_t GetWidth() const override { return 16; }
    uint32_t GetHeight() const override { return 16; }
    float GetFrameRate() const override { return frameRate; }
    float GetDuration() const override { return duration; }
    uint64_t GetFrameCount() const override { return frameCount; }
    int32_t GetPixelFormat() const override { return 0; }
    int32_t GetStatus() const override { return 0; }
    bool IsReady() const override { return true; }
    uint16_t GetAudioTrackCount() const override { return 1; }
    core::string GetAudioLanguageCode(uint16_t) const override { return core::string("eng"); }
    uint16_t GetAudioChannelCount(uint16_t) const override { return channels; }
    uint32_t GetAudioSampleRate(uint16_t) const override { return sampleRate; }
    bool SupportsDirectAudio() const override { return true; }
    float GetDirectAudioVolume(uint16_t) const override { return volume; }
    void SetDirectAudioVolume(uint16_t, float value) override { volume = value; }
    bool GetDirectAudioMute(uint16_t) const override { return mute; }
    void SetDirectAudioMute(uint16_t, bool value) override { mute = value; }
    void Play() override { playing = true; }
    void Pause() override { playing = false; }
    // Same effect as Pause: the time and the recorded seeks stay as they are.
    void Stop() override { playing = false; }
    void SeekToTime(SeekCallback callback, void* userData, double time) override { seeks.push_back({callback, userData, time, -1}); }
    void SeekToFrame(int64_t frame, SeekCallback callback, void* userData) override { seeks.push_back({callback, userData, -1.0, frame}); }
    void StepForward() override {}
    float GetPlaybackRate() const override { return rate; }
    void SetPlaybackRate(float value) override { rate = value; }
    VideoPresentationClock& GetPresentationClock() override { return clock; }
    bool TryGetFrame(Texture*, int64_t& frameIndex) override
    {
        // The index is written even when hasFrame is false, and repeated calls give the same one
        // until the test changes nextFrame.
        frameIndex = nextFrame;
        return hasFrame;
    }
    // The override returns nothing, so the result is kept in lastSetup for the test to check.
    void SetupAudioTrack(uint16_t track) override { lastSetup = SetupAudioOutput(track, channels, sampleRate); }

    // Completes the oldest recorded seek.
    void CompleteSeek()
    {
        // Needs at least one recorded seek. The request is copied and removed before the callback
        // runs, so a callback may record another seek without disturbing this one.
        SeekRequest seek = seeks.front();
        seeks.erase(seeks.begin());
        seek.callback(seek.userData);
    }

    Clock clock;
    bool playing = false;
    bool canSetTime = true;
    bool loop = false;
    float frameRate = 30.0f;
    float duration = 100.0f;
    // Agrees with the defaults above, 100 seconds at 30 frames per second, but is not derived from
    // them: a test that changes one has to change the others itself.
    uint64_t frameCount = 3000;
    float rate = 1.0f;
    float volume = 1.0f;
    bool mute = false;
    uint16_t channels = 2;
    uint32_t sampleRate = 48000;
    int64_t nextFrame = 0;
    bool hasFrame = true;
    bool lastSetup = false;
    std::vector<SeekRequest> seeks;
};
