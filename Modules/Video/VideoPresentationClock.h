#pragma once
// Presentation clocks of video playbacks. A presentation clock follows a reference time
// (the video manager's game clock or a player's external clock) and reports how far the
// playback's own time has drifted from it; a clip clock keeps its own time line against a
// time source (the engine's realtime by default) at its own speed. Times are seconds.

class VideoReferenceTime
{
public:
    enum State
    {
        kStopped = 0,
        kPaused = 1,
        kRunning = 2,
    };

    void Reset()
    {
        state = kRunning;
        time = 0.0;
    }
    void Advance(double delta)
    {
        if (state != kPaused)
            time += delta;
    }
    void Resume() { state = kRunning; }

    int state = kStopped;
    double time = 0.0;
};

class VideoSourceClock
{
public:
    virtual ~VideoSourceClock() = default;
    virtual double GetTime() const = 0;
};

// The engine's realtime since start-up; 0 without a time manager.
class VideoRealtimeSourceClock : public VideoSourceClock
{
public:
    double GetTime() const override;
};

VideoSourceClock* GetRealtimeSourceClock();

class VideoPresentationClock
{
public:
    enum State
    {
        kStopped = 0,
        kPaused = 1,
        kPlaying = 2,
    };

    virtual ~VideoPresentationClock() = default;

    virtual bool SupportsTimeSource() const { return false; }
    virtual void SetTimeSource(VideoSourceClock*) {}
    virtual double GetClockTime() const = 0;
    virtual double GetClockSpeed() const = 0;

    void Start();
    void Pause();
    void Stop();
    void SetTime(double time);
    void SetSpeed(double oldSpeed, double newSpeed);
    void SetReferenceClock(const VideoReferenceTime* clock);
    const VideoReferenceTime* GetReferenceClock() const { return m_ReferenceClock; }
    double GetReferenceTime(double speed) const;
    // The reference time less the clock time (positive: the playback is behind). False
    // while a seek runs, the time is held or nothing is followed.
    bool GetDrift(bool loop, double duration, double& drift) const;

    int GetState() const { return m_State; }
    bool IsPlaying() const { return m_State == kPlaying; }
    bool IsPaused() const { return m_State == kPaused; }
    bool IsStopped() const { return m_State == kStopped; }

    bool m_ResyncSeek = false;
    bool m_UserSeek = false;

protected:
    virtual void OnStart(int) {}
    virtual void OnPause(int) {}
    virtual void OnStop(int) {}
    virtual void OnSetTime(double) {}
    virtual void OnSpeedChanged(double, double) {}

    double ReferenceNow() const { return m_ReferenceClock != nullptr ? m_ReferenceClock->time : 0.0; }

    int m_State = kStopped;
    const VideoReferenceTime* m_ReferenceClock = nullptr;
    double m_Start = 0.0;
    double m_PausedAt = 0.0;
    // The presentation time kept while the speed is 0; negative when not held.
    double m_HeldTime = -1.0;
};

class VideoClipPresentationClock : public VideoPresentationClock
{
public:
    bool SupportsTimeSource() const override { return true; }
    void SetTimeSource(VideoSourceClock* source) override;
    VideoSourceClock* GetTimeSource() const { return m_TimeSource; }
    double GetClockTime() const override { return GetTimeAtSpeed(m_Speed); }
    double GetClockSpeed() const override { return m_Speed; }
    double GetTimeAtSpeed(double speed) const;
    // The playback sets its new speed here before it calls SetSpeed (old, new).
    void SetStoredSpeed(double speed) { m_Speed = speed; }

protected:
    void OnStart(int previous) override;
    void OnPause(int previous) override;
    void OnSetTime(double time) override;
    void OnSpeedChanged(double oldSpeed, double newSpeed) override;

private:
    VideoSourceClock* m_TimeSource = GetRealtimeSourceClock();
    double m_ClipStart = 0.0;
    double m_ClipPausedAt = 0.0;
    double m_ClipHeldTime = 0.0;
    double m_Speed = 1.0;
};
