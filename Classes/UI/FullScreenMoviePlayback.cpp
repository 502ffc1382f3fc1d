/*
 * Plays one movie at a time in a system player controller presented over the game. A request turns
 * its path into a URL, ends the current movie, stores a new one in s_CurrentMovie and pauses the
 * engine; a later run-loop turn makes the player and loads the URL. The ready callback starts
 * playback and presents the controller, while the end, an error, a tap or a dismissal leads to
 * Finish, which tears down and resumes. The shell is reached through the s_MovieShell hooks.
 */
#include "Classes/UI/FullScreenMoviePlayback.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "Classes/UI/VideoPlayer.h"
#include "Platform/AVKit/AVPlayerViewController.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
void NoPause(bool)
{
}
bool NeverPaused()
{
    return false;
}
UIViewController* NoController()
{
    return nullptr;
}
CGSize NoSize()
{
    return CGSize();
}
const MovieShellHooks kNoShell = {&NoPause, &NeverPaused, &NoController, &NoController, &NoSize};
MovieShellHooks s_MovieShell = kNoShell;

const char* VideoGravityForScalingMode(int32_t scalingMode)
{
    switch (scalingMode)
    {
        case 1: return AVLayerVideoGravityResizeAspect;
        case 3: return AVLayerVideoGravityResize;
        default: return AVLayerVideoGravityResizeAspectFill;
    }
}

// Compares whole components between slashes: "Movies/.." splits into "Movies" and "..", so it
// matches, while "a..b.mp4" is a single component of eight characters and does not.
bool HasParentComponent(const std::string& path)
{
    size_t start = 0;
    // The last component ends at size(), which moves start to size() + 1 and stops the loop before
    // compare could throw for a start past the end.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// One movie: requested (engine paused, start scheduled), loading, presented and playing,
// finished.
class AVKitVideoPlayback : public Shell::VideoPlayerDelegate, public UIViewControllerTransitioningDelegate, public std::enable_shared_from_this<AVKitVideoPlayback>
{
public:
    ~AVKitVideoPlayback() override { Finish(); }

    // The movie must already be owned by a shared_ptr, as shared_from_this throws otherwise. The
    // four floats are copied because the caller's array may be gone when the queued block runs.
    void InitAndPlay(const std::string& url, const float background[4], bool showControls, const char* videoGravity, bool cancelOnTouch)
    {
        s_MovieShell.pauseEngine(true);
        std::memcpy(m_BackgroundColor, background, sizeof(m_BackgroundColor));
        m_ShowControls = showControls;
        m_VideoGravity = videoGravity;
        m_CancelOnTouch = cancelOnTouch;
        // The work starts once the script call has returned.
        std::shared_ptr<AVKitVideoPlayback> self = shared_from_this();
        NSRunLoop::currentRunLoop().performBlock([self, url] { self->ActuallyStartTheMovie(url); });
    }

    void ActuallyStartTheMovie(const std::string& url)
    {
        // A movie finished before its start (a newer request came first) stays finished.
        if (m_Finished)
            return;
        m_VideoViewController = std::make_unique<AVPlayerViewController>();
        m_VideoViewController->showsPlaybackControls = m_ShowControls;
        std::memcpy(m_VideoViewController->backgroundColor, m_BackgroundColor, sizeof(m_BackgroundColor));
        m_VideoViewController->videoGravity = m_VideoGravity;
        m_VideoViewController->transitioningDelegate = this;
        m_VideoViewController->allowsPictureInPicturePlayback = false;
        if (m_CancelOnTouch)
            m_VideoViewController->addTapHandler([this] { HandleTap(); });
        // Held in the member before the load begins, since the error callback leads to Finish,
        // which unloads only a player it finds there.
        m_VideoPlayer = Shell::MakeVideoPlayer(*this);
        m_VideoPlayer->loadVideo(url);
    }

    void HandleTap()
    {
        if (m_CancelOnTouch)
            Finish();
    }

    void onPlayerReady() override
    {
        if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
            return;
        m_VideoViewController->player = m_VideoPlayer->player();
        // The video's size is known only once the media is ready, so the fitting mode is
        // reconsidered here: 640x480 on a 1136x640 screen stays fitted, 1136x640 fills.
        if (m_VideoViewController->videoGravity == AVLayerVideoGravityResizeAspect &&
            Shell::VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoSize(), s_MovieShell.rootViewSize()))
            m_VideoViewController->videoGravity = AVLayerVideoGravityResizeAspectFill;
        m_VideoPlayer->playVideoPlayer();
        UIViewController* top = s_MovieShell.topMostController();
        if (top != nullptr && top != m_VideoViewController.get() && m_VideoViewController->presentingViewController() == nullptr)
            top->presentViewController(m_VideoViewController.get());
    }

    void onPlayerDidFinishPlayingVideo() override { Finish(); }
    void onPlayerError(const std::string&) override { Finish(); }

    void onPlayerTryResume() override
    {
        if (m_VideoPlayer != nullptr && !m_VideoPlayer->isPlaying())
            m_VideoPlayer->resume();
    }

    // This transition query doubles as the notice that the user closed the player. Null leaves the
    // animation to the system.
    void* animationControllerForDismissedController(UIViewController* dismissed) override
    {
        if (dismissed == m_VideoViewController.get())
            Finish();
        return nullptr;
    }

    // Safe to reach several times and from inside its own callbacks.
    void Finish();

    AVPlayerViewController* ViewController() const { return m_VideoViewController.get(); }
    bool ShowsControls() const { return m_VideoViewController != nullptr && m_VideoViewController->showsPlaybackControls; }

private:
    // Recursive, because dismissing or unloading inside Finish can lead back into Finish on the
    // same thread.
    std::recursive_mutex m_Lock;
    std::unique_ptr<AVPlayerViewController> m_VideoViewController;
    std::unique_ptr<Shell::VideoPlayer> m_VideoPlayer;
    float m_BackgroundColor[4] = {};
    std::string m_VideoGravity;
    bool m_ShowControls = false;
    bool m_CancelOnTouch = false;
    bool m_Finished = false;
};

std::shared_ptr<AVKitVideoPlayback> s_CurrentMovie;
bool s_PlayerControllerAnswersInstalled = false;

void AVKitVideoPlayback::Finish()
{
    // A callback inside may drop the last other reference to this movie.
    std::shared_ptr<AVKitVideoPlayback> keepAlive = weak_from_this().lock();
    // Declared after keepAlive, so the lock is released before the last reference can go and take
    // the mutex with it. When the destructor calls, keepAlive is null, as no new reference can be
    // taken.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Finished = true;
    AVPlayerViewController* controller = m_VideoViewController.get();
    // A controller that was never presented, or is not on top, is not dismissed but only released
    // below.
    if (controller != nullptr && s_MovieShell.topMostController() == controller && controller->presentingViewController() != nullptr)
        controller->dismiss();
    if (m_VideoPlayer != nullptr)
    {
        // Moved out of the member first, so a nested Finish finds no player and does not unload it
        // a second time.
        std::unique_ptr<Shell::VideoPlayer> player = std::move(m_VideoPlayer);
        player->unloadPlayer();
    }
    m_VideoViewController.reset();
    // Only this movie's own end clears the current one: a movie finished late (its last
    // reference going) leaves a newer one playing.
    if (s_CurrentMovie.get() == this)
        s_CurrentMovie.reset();
    if (s_MovieShell.isEnginePaused())
        s_MovieShell.pauseEngine(false);
}

// Every player controller of the process turns like the game and hides the status bar
// while the current movie hides its controls.
void InstallPlayerControllerAnswers()
{
    if (s_PlayerControllerAnswersInstalled)
        return;
    s_PlayerControllerAnswersInstalled = true;
    // The hook is read at each query, so a shell installed or replaced later is followed without
    // installing again.
    AVPlayerViewController::SetSupportedInterfaceOrientationsOverride([] {
        UIViewController* root = s_MovieShell.rootViewController();
        return root != nullptr ? root->supportedInterfaceOrientations() : 26u;
    });
    AVPlayerViewController::SetPrefersStatusBarHiddenOverride([] {
        // Until the movie's start has made its controller, ShowsControls is false, so the status
        // bar counts as hidden even in control mode 0.
        if (s_CurrentMovie != nullptr)
            return !s_CurrentMovie->ShowsControls();
        UIViewController* root = s_MovieShell.rootViewController();
        return root != nullptr && root->prefersStatusBarHidden();
    });
}

void PlayForEngine(const char* path, const float background[4], int32_t controlMode, int32_t scalingMode)
{
    NuvroPlayFullScreenMovie(path, background, controlMode, scalingMode);
}

const FullScreenMoviePlayer kShellMoviePlayer = {&NuvroIsFullScreenMoviePlaying, &PlayForEngine};
} // namespace

void SetMovieShellHooks(const MovieShellHooks* hooks)
{
    // The struct is copied and need not outlive the call; all five pointers must be set, since
    // they are called unchecked.
    s_MovieShell = hooks != nullptr ? *hooks : kNoShell;
}

std::string MovieURLFromPath(const char* path)
{
    const std::string text = path != nullptr ? path : "";
    if (text.find("://") != std::string::npos)
        return text;
    // "intro.mp4" becomes "Data/Raw/intro.mp4" and "/Movies/intro.mp4" becomes "Movies/intro.mp4".
    // A null path counts as empty text and names the "Data/Raw/" folder itself.
    const std::string relative = !text.empty() && text[0] == '/' ? text.substr(1) : "Data/Raw/" + text;
    if (HasParentComponent(relative))
        return std::string();
    std::string folder = NSBundle::mainBundle().bundlePath();
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return "file://" + folder + "/" + relative;
}

void NuvroPlayFullScreenMovie(const char* path, const float background[4], int32_t controlMode, int32_t scalingMode)
{
    const std::string url = MovieURLFromPath(path);
    // Checked before anything is touched, so a refused path leaves a running movie and the engine
    // as they are.
    if (url.empty())
    {
        ErrorString("The movie's path leaves the application bundle; it is not played");
        return;
    }
    InstallPlayerControllerAnswers();
    // The old movie must end before the new one begins: its Finish resumes the engine and would
    // undo the pause made by InitAndPlay.
    if (s_CurrentMovie != nullptr)
        s_CurrentMovie->Finish();
    std::shared_ptr<AVKitVideoPlayback> movie = std::make_shared<AVKitVideoPlayback>();
    s_CurrentMovie = movie;
    movie->InitAndPlay(url, background, controlMode < 2, VideoGravityForScalingMode(scalingMode), controlMode == 2);
}

bool NuvroIsFullScreenMoviePlaying()
{
    return s_CurrentMovie != nullptr;
}

void NuvroResumeFullScreenMovie()
{
    if (s_CurrentMovie != nullptr)
        s_CurrentMovie->onPlayerTryResume();
}

void InstallFullScreenMoviePlayback()
{
    SetFullScreenMoviePlayer(&kShellMoviePlayer);
}

AVPlayerViewController* GetFullScreenMovieViewController()
{
    // Borrowed: the movie owns the controller, and Finish destroys it.
    return s_CurrentMovie != nullptr ? s_CurrentMovie->ViewController() : nullptr;
}

void FinishFullScreenMovieForTests()
{
    if (s_CurrentMovie != nullptr)
        s_CurrentMovie->Finish();
    s_CurrentMovie.reset();
}
