/*
 * Shows achievement banners one after another on a single object that is kept across scenes.
 * Enqueue adds an id to a static queue and, if nothing is showing, activates the object and starts
 * the Show coroutine. Show fills in the banner for the front id, slides it in and out, and goes on
 * until the queue is empty, then hides the object. The queue and the showing flag are static, so
 * they outlast a destroyed banner, and OnDestroy has to bring them back in order.
 */
#include "Game/Missions/Achievements/AchievementBanner.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Core::LocalizationService;
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<AchievementBanner> s_Banner;
// The front id is the one on display; it stays in the queue until its slide completes.
std::vector<std::string> s_Queue;
// Whether a show coroutine runs; only one at a time.
bool s_Showing = false;
} // namespace

void AchievementBanner::ctor()
{
    hiddenPosition = NuvroEngine::Vector3{0.0f, 200.0f, 0.0f};
    shownPosition = NuvroEngine::Vector3{0.0f, 0.0f, 0.0f};
    moveDuration = 0.3f;
    showDelay = 0.02f;
    holdTime = 3.0f;
}

// The stored banner counts only while its m_CachedPtr is set; otherwise a new one is made from the
// prefab. The result is null when the prefab is not found or holds no banner, so callers must
// check it.
Ref<AchievementBanner> AchievementBanner::Instance()
{
    AchievementBanner* stored = s_Banner.Get();
    if (stored != nullptr && stored->m_CachedPtr != nullptr)
        return Ref<AchievementBanner>(stored);
    const Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(kPrefabPath));
    if (prefab == nullptr)
        return nullptr;
    Ref<NuvroEngine::Object> made = NuvroEngine::Object::Instantiate(prefab.Get());
    auto* host = dynamic_cast<NuvroEngine::GameObject*>(made.Get());
    if (host == nullptr)
        return nullptr;
    // The banner hides itself on waking, so it is looked up among inactive children too.
    return host->GetComponentInChildren<AchievementBanner>(true);
}

const std::vector<std::string>& AchievementBanner::Queue()
{
    return s_Queue;
}

void AchievementBanner::ResetStatics()
{
    s_Banner.Clear();
    s_Queue.clear();
    s_Showing = false;
}

// The first live banner keeps the place; a later one destroys its own object and returns before it
// can touch the shared state.
void AchievementBanner::Awake()
{
    if (AchievementBanner* other = s_Banner.Get(); other != nullptr && other != this && other->m_CachedPtr != nullptr)
    {
        NuvroEngine::Object::Destroy(gameObject().Get());
        return;
    }
    s_Banner.Set(Ref<AchievementBanner>(this));
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    gameObject()->SetActive(false);
}

// A surplus banner destroyed by Awake is not the stored one and leaves here, so it cannot clear
// the place or the queue of the banner in use.
void AchievementBanner::OnDestroy()
{
    if (s_Banner.Get() != this)
        return;
    s_Banner.Clear();
    // The slide dies with the banner and would never end the slot of the id showing; it
    // is ended here, so the banners queued after it still play.
    if (s_Showing)
    {
        // With ids a and b queued and a showing, a is dropped and b stays in front; the next
        // Enqueue then starts with b.
        if (!s_Queue.empty())
            s_Queue.erase(s_Queue.begin());
        s_Showing = false;
    }
}

// The delay counts only for the call that starts the coroutine. An id added during a show just
// waits its turn, and its delay is not used.
void AchievementBanner::Enqueue(const std::string& id, float delay)
{
    s_Queue.push_back(id);
    if (s_Showing)
        return;
    s_Showing = true;
    // The object is inactive between shows and must be active before the coroutine is started on
    // it.
    gameObject()->SetActive(true);
    StartCoroutine(Show(delay + kQueueDelay));
}

// The queue must not be empty, as front() has no check; Show tests that before each call.
void AchievementBanner::PresentFirst()
{
    const std::string id = s_Queue.front();
    const Ref<AchievementConfig> config = AchievementConfig::Current();
    const Ref<AchievementDefinition> definition = config.Get() != nullptr ? config->Find(id) : nullptr;
    if (panel != nullptr)
        panel->transform()->set_localPosition(hiddenPosition);
    // An id without a definition, or a missing config, keeps these fallback texts and logs an
    // error, but the banner still plays and its id leaves the queue as usual.
    std::string title = kFallbackTitle;
    std::string description = kFallbackDescription;
    if (definition.Get() != nullptr)
    {
        if (iconSprite != nullptr && definition->icon.Get() != nullptr)
            iconSprite->Sprite().SetSprite(definition->icon->ToUtf8());
        // The title's key is the id in upper case, and the description's is the same key with the
        // suffix: id a1 reads A1 and A1 plus the suffix.
        const std::string key = LocalizationService::CultureUpper(id);
        title = LocalizationService::GetText(key, kTextTable);
        description = LocalizationService::GetText(key + kDescriptionSuffix, kTextTable);
    }
    else
        NuvroEngine::Debug::LogError(System::String::New(kUnknownText + id));
    if (titleText != nullptr)
        titleText->Text().SetText(title);
    if (descriptionText != nullptr)
        descriptionText->Text().SetText(description);
    if (sound != nullptr)
        Game::Core::SoundPlayer::Instance()->PlayClip(sound, false, 128, kSoundGroup, false, 1.0f, 0.0f);
}

ScriptRuntime::IEnumerator AchievementBanner::Show(float wait)
{
    if (wait > 0.0f)
    {
        // The panel is put out of view before the wait, or it would stand wherever it was left
        // until the delay is over.
        if (panel != nullptr)
            panel->transform()->set_localPosition(hiddenPosition);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSecondsRealtime>(wait);
    }
    // The queue is tested again after each slide, so ids added meanwhile play in this same run.
    while (!s_Queue.empty())
    {
        PresentFirst();
        std::shared_ptr<Tween::Sequence> slide = Tweening::TweenHost::Manager().NewSequence();
        // With the constructor's values a slide takes 0.02 + 0.3 + 3.0 + 0.3 = 3.62 s.
        slide->AppendInterval(showDelay);
        if (panel != nullptr)
        {
            auto in = Tweening::LocalMove(panel->transform(), shownPosition, moveDuration);
            in->SetEase(Tween::Ease::kOutBack);
            auto out = Tweening::LocalMove(panel->transform(), hiddenPosition, moveDuration);
            out->SetEase(Tween::Ease::kInBack);
            slide->Append(in).AppendInterval(holdTime).Append(out);
        }
        else
            slide->AppendInterval(moveDuration + holdTime + moveDuration);
        // The slide ignores the time scale, in keeping with the realtime wait above, so a paused
        // game does not hold the banner.
        slide->SetUnscaled(true);
        slide->OnComplete([] {
            // Removing the id here is what lets the loop move on; otherwise the same banner would
            // repeat. The check covers a queue that ResetStatics emptied during the slide.
            if (!s_Queue.empty())
                s_Queue.erase(s_Queue.begin());
        });
        co_yield Tweening::WaitForTweenCompletion::For(slide);
    }
    // With the flag down, the next Enqueue activates the object and starts a new coroutine.
    s_Showing = false;
    gameObject()->SetActive(false);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::AchievementBanner, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "AchievementBanner")
{
    using Game::Missions::AchievementBanner;
    // These names tie the prefab's references and timings to the members, so they must stay in
    // step with it.
    c.Field("panel", &AchievementBanner::panel);
    c.Field("iconSprite", &AchievementBanner::iconSprite);
    c.Field("titleText", &AchievementBanner::titleText);
    c.Field("descriptionText", &AchievementBanner::descriptionText);
    c.Field("sound", &AchievementBanner::sound);
    c.Field("hiddenPosition", &AchievementBanner::hiddenPosition);
    c.Field("shownPosition", &AchievementBanner::shownPosition);
    c.Field("moveDuration", &AchievementBanner::moveDuration);
    c.Field("showDelay", &AchievementBanner::showDelay);
    c.Field("holdTime", &AchievementBanner::holdTime);
    c.Method("Awake", &AchievementBanner::Awake);
    c.Method("OnDestroy", &AchievementBanner::OnDestroy);
    c.Method("Show", &AchievementBanner::Show);
}
