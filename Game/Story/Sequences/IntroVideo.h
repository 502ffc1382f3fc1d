#pragma once
// The start-up scene's behaviour. It applies the device settings (frame rate, sleep,
// multi-touch, the sprite-resolution tier) before anything is loaded, reads the save,
// plays the first intro video, fades the two logos in and out, plays the second video,
// shows the notice and the start-up ad, and loads the scene the player left (or the
// first map scene). A video player that fails to start, or whose first video has not
// ended 10 seconds after it started, hands both videos to the platform's full-screen
// movie player.

#include <cstdint>
#include <memory>
#include <string>

#include "Game/Core/Services/StartupAds.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/VideoModule/VideoPlayer.h"

namespace Game::Story
{
// The two logos the intro shows between its videos.
class IntroLogos : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> firstLogo;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> secondLogo;
};

class IntroVideo : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kFirstVideoFile = "Intro1.webm";
    static constexpr const char* kSecondVideoFile = "Intro2.webm";
    static constexpr const char* kFirstMovieFile = "Intro1.webm";
    static constexpr const char* kSecondMovieFile = "Intro2.webm";
    // The toolkit's texture suffix is "@" and the tier followed by this text; tier 1 uses
    // the base textures, which carry no suffix.
    static constexpr const char* kResolutionSuffix = "x";
    static constexpr const char* kSuffixLogText = "IntroVideo: sprite resolution suffix ";
    static constexpr const char* kSaveLogText = "IntroVideo: save data version ";
    static constexpr const char* kLastSceneLogText = "IntroVideo: returning to the saved scene ";
    // Saved by the title when a restart was asked for; cleared once the intro played.
    static constexpr const char* kRestartAskedKey = "RestartAsked";
    static constexpr const char* kRestartPendingKey = "RestartPending";
    // What the scene loader records as the scene it leaves.
    static constexpr const char* kStartupSceneName = "Startup";
    static constexpr float kSkipAfterSeconds = 3.0f;
    static constexpr float kFirstVideoTimeout = 10.0f;
    static constexpr float kNoticeSeconds = 2.0f;
    static constexpr int32_t kLogoEase = 3;

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    ScriptRuntime::IEnumerator Start();
    void OnVideoFinished(ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> player);

    // The texture suffix the toolkit uses for a tier.
    static std::string SuffixForTier(int32_t tier);

    int32_t targetFrameRate;
    bool multiTouchEnabled;
    float logoHoldTime;
    float fadeInTime;
    float fadeOutTime;
    float pause;
    ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> videoPlayer;
    ScriptRuntime::Ref<NuvroEngine::Object> unusedReference;
    ScriptRuntime::Ref<NuvroEngine::GameObject> backdrop;
    ScriptRuntime::Ref<IntroLogos> logoHolder;
    ScriptRuntime::Ref<NuvroEngine::GameObject> notice;
    bool showNotice;
    ScriptRuntime::Ref<Game::Core::StartupAdPanel> adPanel;
    bool overrideTier;
    int32_t tier;
    bool videoFinished;

private:
    bool PlayVideo(const char* file);
    void SetVideoObjectActive(bool active);
    ScriptRuntime::IEnumerator ShowLogo(ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> logo);
    static bool Tapped();

    // The running logo fade; its sprite belongs to the logo holder, so it is killed
    // before the scene goes.
    std::shared_ptr<Tween::Tween> m_LogoFade;
};
} // namespace Game::Story
