// The intro between the start and the first tap: the battle music, the benches beside the
// active figures, side one's entrances (effect, sound, camera shake and a white flash
// that fades), and the intro camera's cues: the intro sound, the reveal that slides the
// HUD in, the countdown, the start banner and the hand-over of the camera to side one's
// figure. After the opening meter fill both sides are enabled.

#include <algorithm>
#include <memory>
#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleRuleHooks.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/SidePlayer.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// Arena music whose name holds the marker plays one of its variants.
constexpr const char* kArenaMusicMarker = "{variant}";
// IntroSequence picks an index with Random::Range(0, 1) and appends the entry to the whole name,
// marker included, so Duel{variant} is asked for as Duel{variant}_A. The list's length and the
// upper bound of that call belong together: change one with the other.
constexpr const char* kArenaMusicVariants[] = {"_A"};

// The delay travels with the request, so the sound player does the waiting and the caller goes on
// at once. With no player registered the call does nothing, and the intro runs on silently.
void PlayIntroEffect(const char* name, float delay)
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.group = Game::Core::SoundGroup::EffectsGroup;
    request.volume = 1.0f;
    request.delay = delay;
    player->Play(request);
}

// The battle music, looped and cached under the battle-music tag; the source is kept when
// the game's own sound player plays it.
Ref<NuvroEngine::AudioSource> PlayBattleMusic(const std::string& name, float volume)
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    // The cast of a null player gives null too, so one test covers both a missing player and
    // another implementation. The general interface hands back no source here, which leaves
    // m_MusicSource null on that path even though the music was requested.
    if (auto* sounds = dynamic_cast<Game::Core::SoundPlayer*>(player))
        return sounds->Play(name, Game::Core::SoundPlayer::kMusicGroup, BattleManager::kBattleMusicTag, true, false, true, volume, 0.0f);
    if (player != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        request.group = Game::Core::SoundGroup::MusicGroup;
        request.id = BattleManager::kBattleMusicTag;
        request.loop = true;
        request.volume = volume;
        player->Play(request);
    }
    return nullptr;
}

// A HUD part that is not wired is passed over.
void ShowObject(const Ref<NuvroEngine::Component>& component)
{
    if (component != nullptr)
        component->gameObject()->SetActive(true);
}

// A tween of a local x from an absolute start back to where the object is placed.
void SlideInX(const Ref<NuvroEngine::Component>& component, float from, float seconds)
{
    // The resting place is whatever local x the object has at the time of the call, so a second
    // call during a running slide would take a halfway point as the target. The setter reads the
    // position afresh each time and changes x alone, which keeps what others write to y and z
    // meanwhile.
    if (component == nullptr)
        return;
    Ref<NuvroEngine::Transform> moved = component->transform();
    const float placed = moved->localPosition().x;
    auto setX = [moved](float x) {
        NuvroEngine::Vector3 position = moved->localPosition();
        position.x = x;
        moved->set_localPosition(position);
    };
    // The tween is given an end value but no start, so it must find the object already at the far
    // point. Without this line it would run from the resting place to the resting place, and
    // nothing would be seen to move.
    setX(from);
    Tweening::TweenHost::Manager().To<float>([moved] { return moved->localPosition().x; }, setX, placed, seconds)->SetEase(Tween::Ease::kOutBack);
}

// Runs from the weight the figure has now down to 0; after an entrance that is from 1. The lambdas
// capture their own reference, so the figure object outlives this call for as long as the tween
// needs it.
void TweenLayerWeightC(const Ref<BattleFigure>& figure, float seconds)
{
    if (figure == nullptr)
        return;
    Ref<BattleFigure> held = figure;
    Tweening::TweenHost::Manager().To<float>([held] { return held->LayerWeightC(); }, [held](float weight) { held->set_LayerWeightC(weight); }, 0.0f,
                                             seconds);
}

// Falls back to 0 when the figure, its stats or their definition is missing, and the rosters then
// get 0 for their badges.
int32_t TypeNumberOf(const Ref<BattleFigure>& figure)
{
    return figure != nullptr && figure->Stats() != nullptr && figure->Stats()->Definition != nullptr ? figure->Stats()->Definition->Element : 0;
}
} // namespace

// Teams A, B and C give the prefix followed by "A, B against C". A null team adds no names, and a
// record without a definition shows as "?", so the log line can be built from incomplete teams.
std::string BattleManager::StartedLogText(const TeamList& first, const TeamList& second)
{
    auto names = [](const TeamList& team) {
        std::string text;
        for (int32_t i = 0; team != nullptr && i < team->Count(); ++i)
        {
            const Ref<FigureStats>& record = (*team.Get())[i];
            text += (i > 0 ? ", " : "") + (record != nullptr && record->Definition != nullptr ? System::String::Utf8Of(record->Definition->Name) : std::string("?"));
        }
        return text;
    };
    return kStartedLogText + names(first) + " against " + names(second);
}

// The position goes to the pool and is then written again as the local position, which decides
// where the figure stands. Callers compute it from the active figure's local position, so both are
// in local space. The scale is written each time because a pooled object may carry another from
// earlier use.
Ref<BattleFigure> BattleManager::SpawnBenchFigure(const Ref<FigureStats>& record, bool firstSide, NuvroEngine::Vector3 position,
                                                  NuvroEngine::Vector3 scale)
{
    Ref<BattleFigure> figure =
        Game::Core::ObjectPool::SpawnByName<BattleFigure>(System::String::New(PoolNameOfPath(FigurePrefabPath(record, firstSide))), position);
    figure->transform()->set_localScale(scale);
    figure->transform()->set_localPosition(position);
    return figure;
}

// Sets the stage in one go up to the first wait, then staggers side one's entrances, then polls
// m_IntroDone, which OnIntroCue sets at the hand-over cue. After that come the settle wait, the
// online wait and the start of the fight. Time drives the entrances but the camera's animation
// drives the rest, so without that cue the coroutine never gets past the poll.
ScriptRuntime::IEnumerator BattleManager::IntroSequence()
{
    // The connection stays null outside the remote mode, and that null switches off both online
    // steps: the notice here and the wait for the other players near the end.
    Ref<BattleSetup> setup = CurrentSetup();
    Game::Online::OnlineConnectionManager* connection =
        setup != nullptr && setup->m_Mode == SidePlayer::kRemoteMode ? Game::Online::OnlineConnectionManager::Instance() : nullptr;
    if (connection != nullptr)
        connection->NotifyState(1, 0);
    RaiseBattleStarting();

    std::string music;
    // An arena without a sound name takes the setup's default music, then the built-in one, at
    // full volume. An arena with its own music also brings its own volume.
    if (m_Arena == nullptr || m_Arena->SoundName() == nullptr || m_Arena->SoundName()->Length() == 0)
    {
        m_MusicVolume = 1.0f;
        music = setup != nullptr && setup->m_DefaultMusic != nullptr ? setup->m_DefaultMusic->ToUtf8() : std::string(BattleSetup::kDefaultMusic);
    }
    else
    {
        music = m_Arena->SoundName()->ToUtf8();
        if (music.find(kArenaMusicMarker) != std::string::npos)
            music += kArenaMusicVariants[NuvroEngine::Random::Range(0, 1)];
        m_MusicVolume = m_Arena->MusicVolume();
    }
    m_MusicSource = PlayBattleMusic(music, m_MusicVolume);

    if (m_Announcer != nullptr)
    {
        m_Announcer->SetSkippable(false);
        BattleTuning* tuning = BattleTuning::Installed();
        // A negative voice number means no choice was made, and a missing setup is treated the
        // same way: the tuning's default voice is used. With no tuning installed the announcer
        // gets a null voice set.
        const int32_t voice = setup != nullptr ? setup->m_AnnouncerVoice : -1;
        m_Announcer->SetVoiceSet(tuning == nullptr ? nullptr : (voice >= 0 ? tuning->AnnouncerVoice(voice) : tuning->DefaultAnnouncerVoice()));
    }

    if (m_FirstCamera != nullptr)
    {
        if (m_FirstCamera->m_Animator != nullptr && m_IntroCameraController != nullptr)
            m_FirstCamera->m_Animator->set_runtimeAnimatorController(NuvroEngine::AsCast<NuvroEngine::RuntimeAnimatorController>(m_IntroCameraController.Get()));
        Ref<NuvroEngine::AnimationEvent> shot = BattleCamera::ShotCue(System::String::New(kIntroShotKind), kIntroShotFrames);
        shot->set_functionName(System::String::New(kIntroShotFunction));
        m_FirstCamera->StartShot(shot);
        // Subscribed before the entrances begin, so a cue that fires while they still run is
        // heard. The handler is built from this object and the method, and the removal after the
        // poll builds an equal one to take it off again.
        if (m_FirstCamera->m_AnimatorHelper != nullptr)
            m_FirstCamera->m_AnimatorHelper->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &BattleManager::OnIntroCue));
    }

    // Both benches are placed from this one point. It is side one's figure for side two as well,
    // not side two's own.
    const NuvroEngine::Vector3 home = m_FirstFigure->transform()->localPosition();
    m_FirstBench = ScriptRuntime::New<System::Collections::Generic::List<Ref<BattleFigure>>>();
    for (int32_t i = 1; i < m_FirstTeam->Count(); ++i)
    {
        Ref<FigureStats> record = (*m_FirstTeam.Get())[i];
        // Entry 1 of the team stands at the near offset and all later ones at the far offset, so
        // the third and fourth team members share one spot.
        const NuvroEngine::Vector3 offset = i == 1 ? m_BenchOffsetNear : m_BenchOffsetFar;
        Ref<BattleFigure> bench = SpawnBenchFigure(record, true, NuvroEngine::Vector3{home.x + offset.x, home.y + offset.y, home.z + offset.z},
                                                   m_FirstFigure->transform()->localScale());
        // FigureEntrance fades the flash but never sets it, so each figure must be made fully
        // white here while it is still to be hidden.
        bench->SetFlashColor(NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
        bench->gameObject()->SetActive(false);
        bench->SetStats(record);
        ApplyStoredSkin(bench);
        m_FirstBench->Add(bench);
    }
    m_SecondBench = ScriptRuntime::New<System::Collections::Generic::List<Ref<BattleFigure>>>();
    for (int32_t j = 1; j < m_SecondTeam->Count(); ++j)
    {
        Ref<FigureStats> record = (*m_SecondTeam.Get())[j];
        // A skipped record leaves its place empty, because the offset goes by the team index and
        // not by the bench index. If entry 1 is special, entry 2 becomes the first bench figure
        // and still stands at the far offset.
        if (IsSpecialFigure(record))
            continue;
        const NuvroEngine::Vector3 offset = j == 1 ? m_BenchOffsetNear : m_BenchOffsetFar;
        // Side two's bench stands off side one's figure, mirrored: the two sides share one
        // stage seen by two cameras.
        Ref<BattleFigure> bench = SpawnBenchFigure(record, false, NuvroEngine::Vector3{home.x - offset.x, home.y - offset.y, home.z - offset.z},
                                                   m_SecondFigure->transform()->localScale());
        if (bench->m_Animator != nullptr)
            bench->PlayState(System::String::New(kIdleState), false, NuvroEngine::Random::value());
        // Side two has no entrance, so the weight that FigureEntrance gives side one's figures is
        // set directly here, and for the active figure after the loop. The reveal later fades the
        // active figures' weights from 1 to 0.
        bench->set_LayerWeightC(1.0f);
        bench->SetStats(record);
        ApplyStoredSkin(bench);
        m_SecondBench->Add(bench);
    }

    m_SecondFigure->set_LayerWeightC(1.0f);
    m_FirstFigure->SetFlashColor(NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    m_FirstFigure->gameObject()->SetActive(false);

    // An empty bench makes the active figure the last one, so a team of one gets the closing
    // sound. Entrances overlap: each starts one stagger after the previous start, without waiting
    // for its end. A bench of three starts at 1, 2 and 3 staggers after the active figure.
    StartCoroutine(FigureEntrance(m_FirstFigure, m_FirstBench->Count() == 0));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(m_EntranceStagger);
    for (int32_t i = 0; i < m_FirstBench->Count(); ++i)
    {
        StartCoroutine(FigureEntrance((*m_FirstBench.Get())[i], i == m_FirstBench->Count() - 1));
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(m_EntranceStagger);
    }

    // The flag is polled rather than waited on as an event, so a hand-over that comes during the
    // staggered starts is not lost.
    while (!m_IntroDone)
        co_yield nullptr;

    if (m_FirstCamera != nullptr && m_FirstCamera->m_AnimatorHelper != nullptr)
        m_FirstCamera->m_AnimatorHelper->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &BattleManager::OnIntroCue));
    if (m_Announcer != nullptr && m_Announcer->WasSkipped())
    {
        BattleTuning* tuning = BattleTuning::Installed();
        // The product is clamped because the scale can push it out of the meter's range: 0.8 with
        // a scale of 0.5 gives 0.4, and 0.8 with a scale of 2 gives 1. The tween runs beside the
        // settle wait and nothing here waits for its end.
        const float fill = std::clamp((tuning != nullptr ? tuning->OpeningMeterFill() : 0.0f) * m_MeterFillScale, 0.0f, 1.0f);
        Ref<ActionManager> actions = m_FirstActions;
        Tweening::TweenHost::Manager()
            .To<float>([actions] { return actions->MeterFraction(); }, [actions](float fraction) { actions->SetMeterFraction(fraction); }, fill,
                       kOpeningFillSeconds)
            ->SetEase(Tween::Ease::kLinear);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kIntroSettleSeconds);

    // A scripted battle leaves the player's unlocks alone, even with a team of two or more.
    if (m_FirstTeam->Count() > 1 && !IsScriptedBattle())
        Game::Figures::PlayerData::Instance()->AddUnlock(kTeamBattleUnlock);

    if (connection != nullptr)
    {
        connection->NotifyState(0, 5);
        while (connection->AnyPlayerWaiting())
            co_yield nullptr;
    }

    // A rule battle's rule begins here, before the fight's start is announced, so that
    // what it hangs on that announcement hears it.
    BattleRuleHooks::FightStarting(setup.Get());
    // Both sides are enabled and m_IsStarted is set before the event is raised, so a listener that
    // asks already finds a running fight.
    m_FirstActions->Enable();
    m_SecondActions->Enable();
    m_IsStarted = true;
    NuvroEngine::Debug::Log(System::String::New(StartedLogText(m_FirstTeam, m_SecondTeam)));
    RaiseBattleStarted();
    // Each appearance is counted before its event, so a listener reading the count finds this
    // entry included. Side one comes first, and the order is visible to listeners.
    CountAppearance(m_FirstFigure->Stats());
    RaiseFigureEntered(m_FirstFigure->Stats());
    CountAppearance(m_SecondFigure->Stats());
    RaiseFigureEntered(m_SecondFigure->Stats());
}

// The figure is taken by value on purpose: the coroutine outlives the call that starts it, and a
// reference to the caller's variable could dangle after the first wait.
ScriptRuntime::IEnumerator BattleManager::FigureEntrance(Ref<BattleFigure> figure, bool isLast)
{
    // The effect takes x and z from the anchor, or from the figure itself when it has none, and is
    // always placed at height 0.
    const NuvroEngine::Vector3 anchor = figure->m_EffectAnchor != nullptr ? figure->m_EffectAnchor->position() : figure->transform()->position();
    Game::Core::ObjectPool::SpawnByName(System::String::New(kEntranceEffect), NuvroEngine::Vector3{anchor.x, 0.0f, anchor.z});
    // The effect gets a head start, and the figure stays hidden until this wait ends.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(m_EntranceDelay);

    PlayIntroEffect(isLast ? kLastEntranceSound : kEntranceSound, kEntranceSoundDelay);
    figure->gameObject()->SetActive(true);
    figure->set_LayerWeightC(1.0f);
    if (m_FirstCamera != nullptr && m_FirstCamera->m_ViewCamera != nullptr)
        Tweening::ShakePosition(m_FirstCamera->m_ViewCamera->transform(), kEntranceShakeSeconds,
                                NuvroEngine::Vector3{kEntranceShakeStrength, kEntranceShakeStrength, kEntranceShakeStrength}, kEntranceShakeVibrato,
                                kEntranceShakeRandomness);

    std::shared_ptr<Tween::Sequence> flash = Tweening::TweenHost::Manager().NewSequence();
    bool fades = false;
    // Either material may be missing. Both fades are inserted at time 0 and so run side by side;
    // each holds the white for m_FlashDelay and then fades for m_FlashDuration. Without any fade
    // the flag stays false and the wait below is skipped.
    for (const Ref<NuvroEngine::Material>& material : {figure->BodyMaterial(), figure->ExtraMaterial()})
        if (material != nullptr)
        {
            Tweening::FadeTween fade = Tweening::Fade(material, 0.0f, m_FlashDuration, System::String::New(VisualTexts::kFlashColorProperty));
            fade->SetDelay(m_FlashDelay);
            fade->SetEase(static_cast<Tween::Ease>(m_FlashEase));
            flash->Insert(0.0f, fade);
            fades = true;
        }
    // A sequence killed with its figure ends the wait as its completion does.
    while (fades && flash->IsActive() && !flash->IsComplete())
        co_yield nullptr;
}

ScriptRuntime::IEnumerator BattleManager::BenchLeave(Ref<BattleFigure> figure)
{
    figure->PlayState(System::String::New(kBenchLeavingState), false, 0.0f);
    // The two frames give the animator time to enter the leaving state. Asked at once, it could
    // still report on the state before it and the loop would judge the wrong one. A figure without
    // an animator is released right after them.
    co_yield nullptr;
    co_yield nullptr;
    while (figure->m_Animator != nullptr && Game::Core::AnimatorHelper::IsPlaying(figure->m_Animator))
        co_yield nullptr;
    // The figure goes back to the pool, but the bench list keeps its entry, so whoever reads the
    // list later may meet a released figure.
    Game::Core::ObjectPool::Release(figure->gameObject());
}

// The cue's string chooses the branch, and its number means something different in each: frames
// for the reveal, the figure to show for the countdown.
void BattleManager::OnIntroCue(Ref<NuvroEngine::AnimationEvent> cue)
{
    const std::string name = cue != nullptr ? System::String::Utf8Of(cue->stringParameter()) : std::string();
    if (name == kIntroSoundCue)
    {
        PlayIntroEffect(kIntroSound, kEntranceSoundDelay);
    }
    else if (name == kRevealCue)
    {
        // The camera gets a fresh event that carries just the frame count, so its return takes as
        // long as the layer weights' fade.
        Ref<NuvroEngine::AnimationEvent> back = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        back->set_intParameter(cue->intParameter());
        m_FirstCamera->ReturnShot(back);
        // At most two bench figures leave on each side; a third one stays where it is.
        for (int32_t k = 0; k < 2; ++k)
        {
            if (m_FirstBench != nullptr && k < m_FirstBench->Count())
                StartCoroutine(BenchLeave((*m_FirstBench.Get())[k]));
            if (m_SecondBench != nullptr && k < m_SecondBench->Count())
                StartCoroutine(BenchLeave((*m_SecondBench.Get())[k]));
        }
        // A cue of 30 frames at 60 frames per second gives 0.5 s for the weights. The HUD's slide
        // is longer by its factor: at 1.25 it takes 0.625 s.
        const float seconds = static_cast<float>(cue->intParameter()) / kCueFramesPerSecond;
        TweenLayerWeightC(m_FirstFigure, seconds);
        TweenLayerWeightC(m_SecondFigure, seconds);
        ShowObject(m_FirstRoster);
        m_FirstRoster->SetTeam(m_FirstTeam);
        // Each roster is given the type number of the opposing figure, not of its own side's.
        m_FirstRoster->SetCardBadges(TypeNumberOf(m_SecondFigure));
        ShowObject(m_SecondRoster);
        m_SecondRoster->SetTeam(m_SecondTeam);
        m_SecondRoster->SetCardBadges(TypeNumberOf(m_FirstFigure));
        ShowObject(m_FirstActions);
        m_FirstActions->SetFigure(m_FirstFigure);
        // The controls become visible here but stay disabled until IntroSequence enables both
        // sides at its end.
        m_FirstActions->Disable(true);
        ShowObject(m_SecondActions);
        m_SecondActions->SetFigure(m_SecondFigure);
        m_SecondActions->Disable(true);
        ShowObject(m_HealItemButton);
        SlideHudIn(kHudSlideInFactor * seconds);
    }
    else if (name == kCountdownCue)
    {
        if (m_Announcer != nullptr)
            m_Announcer->ShowNumber(cue->intParameter());
    }
    else if (name == kStartCue)
    {
        if (m_Announcer != nullptr)
            m_Announcer->ShowStart();
        Ref<BattleSetup> setup = CurrentSetup();
        // Kind 2 starts the tower director by itself; any other kind needs DirectorEnabled to be
        // true.
        if (setup != nullptr && (setup->m_Kind == 2 || Game::Tower::TowerBattleContext::DirectorEnabled()))
            Game::Tower::TowerBattleContext::Begin();
    }
    else if (name == kHandOverCue)
    {
        GiveCameraToFigure(m_FirstCamera, m_FirstFigure);
        // An update of zero seconds applies the newly given camera state at once, without moving
        // its animation forward.
        if (m_FirstCamera != nullptr && m_FirstCamera->m_Animator != nullptr)
            m_FirstCamera->m_Animator->Update(0.0f);
        // Set last, when the camera already belongs to the figure. IntroSequence notices it on a
        // later poll and unsubscribes there, not from inside this handler.
        m_IntroDone = true;
    }
}

// Side one's parts come from negative x and side two's from the same distance on the positive
// side. The reveal must activate the parts before this call and place nothing afterwards, since
// SlideInX has already read the resting places.
void BattleManager::SlideHudIn(float seconds)
{
    SlideInX(m_FirstActions, -kActionsSlideFrom, seconds);
    SlideInX(m_FirstRoster, -kActionsSlideFrom, seconds);
    SlideInX(m_SecondActions, kActionsSlideFrom, seconds);
    SlideInX(m_SecondRoster, kActionsSlideFrom, seconds);
    SlideInX(m_HealItemButton, kHealButtonSlideFrom, seconds);
}
} // namespace Game::Battle
