/*
 * Stands in for a real player: calls from the movie only change flags and counters, and the test
 * drives the delegate through BecomeReady, ReachEnd and Fail. Latest and MadeCount read statics
 * shared by all instances, so a test that counts players calls ResetCounts first.
 */
#include "Classes/UI/TestVideoPlayer.h"

namespace
{
TestVideoPlayer* s_LatestTestPlayer = nullptr;
int s_TestPlayersMade = 0;
} // namespace

TestVideoPlayer::TestVideoPlayer(Shell::VideoPlayerDelegate& delegate) : m_Delegate(delegate)
{
    s_LatestTestPlayer = this;
    ++s_TestPlayersMade;
}

TestVideoPlayer::~TestVideoPlayer()
{
    // An older player destroyed after a newer one was made must not clear the newer one's pointer.
    if (s_LatestTestPlayer == this)
        s_LatestTestPlayer = nullptr;
}

bool TestVideoPlayer::loadVideo(const std::string& url)
{
    loadedUrl = url;
    return true;
}

bool TestVideoPlayer::playVideoPlayer()
{
    // Before BecomeReady, or after unloadPlayer, playing is refused and isPlaying stays false.
    m_Playing = m_Ready;
    return m_Ready;
}

void TestVideoPlayer::resume()
{
    ++resumeCount;
    m_Playing = m_Ready;
}

void TestVideoPlayer::unloadPlayer()
{
    unloaded = true;
    m_Ready = false;
    m_Playing = false;
}

void TestVideoPlayer::BecomeReady(CGSize size)
{
    m_VideoSize = size;
    m_Ready = true;
    // The state is set first, so a delegate that starts playback inside this call finds the player
    // ready.
    m_Delegate.onPlayerReady();
}

void TestVideoPlayer::ReachEnd()
{
    m_Playing = false;
    m_Delegate.onPlayerDidFinishPlayingVideo();
}

void TestVideoPlayer::Fail(const std::string& error)
{
    m_Playing = false;
    m_Delegate.onPlayerError(error);
}

std::unique_ptr<Shell::VideoPlayer> TestVideoPlayer::Make(Shell::VideoPlayerDelegate& delegate)
{
    return std::make_unique<TestVideoPlayer>(delegate);
}

TestVideoPlayer* TestVideoPlayer::Latest()
{
    return s_LatestTestPlayer;
}

int TestVideoPlayer::MadeCount()
{
    return s_TestPlayersMade;
}

void TestVideoPlayer::ResetCounts()
{
    s_TestPlayersMade = 0;
}
