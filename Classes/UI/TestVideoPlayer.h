#pragma once
// A video player a test installs as the factory's: it records what the movie asks of it
// and lets the test play the media's part (ready, end, error) through the delegate.

#include <string>
#include <vector>

#include "Classes/UI/VideoPlayer.h"

class TestVideoPlayer : public Shell::VideoPlayer
{
public:
    explicit TestVideoPlayer(Shell::VideoPlayerDelegate& delegate);
    ~TestVideoPlayer() override;

    bool loadVideo(const std::string& url) override;
    bool playVideoPlayer() override;
    bool isPlaying() const override { return m_Playing; }
    void resume() override;
    void unloadPlayer() override;
    CGSize videoSize() const override { return m_VideoSize; }
    void* player() const override { return m_Ready ? const_cast<int*>(&m_SystemPlayer) : nullptr; }

    // The media's side.
    void BecomeReady(CGSize size);
    void ReachEnd();
    void Fail(const std::string& error);
    void Stall() { m_Playing = false; }

    std::string loadedUrl;
    int resumeCount = 0;
    bool unloaded = false;

    // The factory that makes test players; the latest one made (null when it is gone).
    static std::unique_ptr<Shell::VideoPlayer> Make(Shell::VideoPlayerDelegate& delegate);
    static TestVideoPlayer* Latest();
    static int MadeCount();
    static void ResetCounts();

private:
    Shell::VideoPlayerDelegate& m_Delegate;
    CGSize m_VideoSize;
    bool m_Ready = false;
    bool m_Playing = false;
    int m_SystemPlayer = 0;
};
