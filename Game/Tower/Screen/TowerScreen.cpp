/*
 * Lays out the tower's column of floors when the scene starts and takes the player from there into
 * a battle or out of the tower. Start runs a coroutine that waits for the scene, makes sure
 * TowerRun has a tower and calls Setup, which places everything around the run's current floor and
 * then starts one of two sequences. The fight button fills m_Setup and has the link load the
 * battle; the leave button asks first. Progress lives in TowerRun, so a new screen after a battle
 * picks up at the right floor. The link must be installed before Start, or nothing is set up.
 */
#include "Game/Tower/Screen/TowerScreen.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Localization/LocalizedText.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Tower/Screen/TowerScreenSteps.h"
#include "Game/Tower/TowerRun.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Tower::Screen
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// The screen that last woke, or empty; Awake fills it, and OnDestroy or ResetStatics empties it.
ScriptRuntime::RunObject<TowerScreen> s_Instance;

constexpr float kBackgroundScale = 2.2f;
// The x and y scale a pop-in begins at, whatever the object's own scale is.
constexpr float kPopInStart = 0.2f;
constexpr float kPopInSeconds = 0.35f;
constexpr float kFadeSeconds = 0.3f;

// A link that answers nothing, for a screen the game gave none: it stays empty.
bool HasLink()
{
    return TowerScreenLink::Installed() != nullptr;
}

} // namespace

Ref<TowerScreen> TowerScreen::Instance()
{
    return Ref<TowerScreen>(s_Instance.Get());
}

void TowerScreen::ResetStatics()
{
    s_Instance.Clear();
}

void TowerScreen::ctor()
{
    // With these numbers the floor at index 3 stands at y -452, and four floors need a scroll
    // length of 152 + 400 + 150 = 702.
    FloorTop = -152.0f;
    FloorSpacing = 100.0f;
    BottomMargin = 150.0f;
    // Setup clears this list without a null check, so it has to exist from construction on.
    FloorWidgets = ScriptRuntime::New<WidgetList>();
    SelectedFigure = -1;
}

// For code that cannot go on without the link: it throws on a missing one, where OnEnable and
// OnDisable test Installed themselves and carry on.
TowerScreenLink& TowerScreen::Link()
{
    TowerScreenLink* link = TowerScreenLink::Installed();
    if (link == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *link;
}

void TowerScreen::Awake()
{
    s_Instance.Set(Ref<TowerScreen>(this));
    for (const Ref<Sprite2DToolkit::UIItemComponent>& button : {FightButton, LeaveButton})
        if (button != nullptr)
            button->gameObject()->SetActive(false);
    if (RevealPanel != nullptr)
        RevealPanel->SetActive(false);
    if (TitleBanner != nullptr)
        TitleBanner->SetActive(false);
    if (RewardInputBlocker != nullptr)
        RewardInputBlocker->set_enabled(false);
}

void TowerScreen::OnDestroy()
{
    // A newer screen may have registered itself in Awake before this one is destroyed; the
    // comparison keeps its entry from being wiped.
    if (s_Instance.Get() == this)
        s_Instance.Clear();
}

void TowerScreen::OnEnable()
{
    // The callbacks hold a Ref to the screen, so they have to be removed in OnDisable, or the
    // buttons and the scroll area would go on calling a disabled screen and keep it referenced.
    Ref<TowerScreen> self(this);
    if (FloorScroller != nullptr)
        m_ScrollHook = FloorScroller->Area().OnScroll.Add([self](Sprite2D::ScrollArea& area) { self->OnScroll(area.Value()); });
    if (FightButton != nullptr)
        m_FightHook = FightButton->Item().OnClick.Add([self] { self->StartFloorBattle(); });
    if (LeaveButton != nullptr)
        m_LeaveHook = LeaveButton->Item().OnClick.Add([self] { self->OnLeavePressed(); });
    if (TowerScreenLink* link = TowerScreenLink::Installed())
        link->WatchInvites(this);
}

void TowerScreen::OnDisable()
{
    // A zero id means no hook was added, as when the component was absent in OnEnable.
    if (FloorScroller != nullptr && m_ScrollHook != 0)
        FloorScroller->Area().OnScroll.Remove(m_ScrollHook);
    if (FightButton != nullptr && m_FightHook != 0)
        FightButton->Item().OnClick.Remove(m_FightHook);
    if (LeaveButton != nullptr && m_LeaveHook != 0)
        LeaveButton->Item().OnClick.Remove(m_LeaveHook);
    // Zeroing the ids keeps a second OnDisable from removing hooks that are already gone.
    m_ScrollHook = m_FightHook = m_LeaveHook = 0;
    if (TowerScreenLink* link = TowerScreenLink::Installed())
        link->UnwatchInvites(this);
}

void TowerScreen::Start()
{
    StartCoroutine(StartUp());
}

ScriptRuntime::IEnumerator TowerScreen::StartUp()
{
    // Without a link the start ends here, before Link() could throw.
    if (!HasLink())
        co_return;
    while (!Link().IsSceneReady())
        co_yield nullptr;
    if (TeamPanelRef != nullptr)
        TeamPanelRef->SetActive(true);
    Link().BindTeamPanel();
    Ref<TowerDefinition> pending = Tower::TowerScreen::PendingTower();
    if (pending == nullptr)
        co_return;
    // Only a missing tower is set, so a screen opened again after a battle leaves the run as it
    // stands.
    if (TowerRun::CurrentTower() == nullptr)
        TowerRun::SetTower(pending);
    Setup(pending);
}

// Index 0 is the top floor, and the run's current index splits the column: battle floors and
// chests with a larger index lie below and are shown as done, while battle floors with a smaller
// one are shown as waiting. TowerRun must already have its tower, since the marker and this split
// both come from FloorIndexFromTop.
void TowerScreen::Setup(Ref<TowerDefinition> tower)
{
    CurrentTower = tower;
    m_TowerSprites = tower->Sprites != nullptr ? tower->Sprites->Build(System::String::Utf8Of(tower->Id)) : nullptr;
    if (Background != nullptr)
    {
        if (m_TowerSprites != nullptr)
            Background->Sprite().SetSprite(m_TowerSprites.get(), tower->BackgroundSprite);
        Background->Sprite().SetScale({kBackgroundScale, kBackgroundScale, 1.0f});
        // Read after the sprite and its scale are set. Bounds 1500 high on a screen extent of 1200
        // give a range of 300, which OnScroll multiplies by the scroll value.
        ParallaxRange = Background->Sprite().Bounds().height - Link().ScreenExtentHeight();
    }
    if (TitleBannerSprites != nullptr && m_TowerSprites != nullptr)
    {
        // The emblem is listed twice to fill the third and fourth sprites; a shorter array just
        // takes the first ids.
        const int32_t ids[4] = {tower->BannerSpriteA, tower->BannerSpriteB, tower->EmblemSprite, tower->EmblemSprite};
        for (int32_t i = 0; i < 4 && i < TitleBannerSprites->Length(); ++i)
            (*TitleBannerSprites)[i]->Sprite().SetSprite(m_TowerSprites.get(), ids[i]);
    }
    if (TitleText != nullptr)
    {
        if (Ref<NuvroEngine::Material> material = NuvroEngine::Resources::Load<NuvroEngine::Material>(tower->TitleFontMaterial); material != nullptr)
            TitleText->set_fontSharedMaterial(material);
        // The title is the tower's name, set below: the language swaps keep it and only
        // change the font, starting from the material's look as it is now.
        Ref<NuvroEngine::GameObject> titleObject = TitleText->gameObject();
        Ref<Game::Core::LocalizedText> localized = titleObject->GetComponent<Game::Core::LocalizedText>();
        // A component that is already on the title is reused, so setting up twice does not add a
        // second one.
        if (localized == nullptr)
            localized = titleObject->AddComponent<Game::Core::LocalizedText>();
        if (localized != nullptr)
        {
            localized->KeepText = true;
            localized->CaptureMaterialDefaults();
        }
        // A tower without a name key shows its id, untranslated.
        const std::string key = System::String::Utf8Of(tower->NameKey);
        TitleText->set_text(System::String::New(key.empty() ? System::String::Utf8Of(tower->Id) : Game::Core::LocalizationService::GetText(key)));
    }

    const int32_t count = tower->FloorCount();
    const int32_t current = TowerRun::FloorIndexFromTop();
    Marker = Game::Core::ObjectPool::Spawn(System::String::New(kMarkerPath), Vector3{0, 0, 0});
    if (Marker != nullptr)
    {
        MarkerAnimator = Marker->GetComponent<NuvroEngine::Animator>();
        Marker->transform()->SetParent(FloorContent, false);
        // The same formula as for the widgets below, which puts the marker level with the current
        // floor.
        Marker->transform()->set_localPosition({0.0f, FloorTop - FloorSpacing * static_cast<float>(current), 0.0f});
    }
    FloorWidgets->Clear();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TowerFloor> floor = (*tower->Floors)[i];
        Ref<TowerFloorWidget> widget = Game::Core::ObjectPool::Spawn<TowerFloorWidget>(System::String::New(kFloorWidgetPath), Vector3{0, 0, 0});
        if (widget == nullptr)
            continue;
        widget->transform()->SetParent(FloorContent, false);
        widget->transform()->set_localPosition({0.0f, FloorTop - static_cast<float>(i) * FloorSpacing, 0.0f});
        widget->SetFloor(tower, floor, i == 0);
        // With four floors and the current one at index 1, floors 2 and 3 are done and floor 0
        // waits. Floor 1 itself gets no state here.
        if (floor->DrawsAsChest() && i > current)
        {
            // A start time of 1.0 jumps to the end of the animation, so a chest passed earlier is
            // not seen opening again.
            PlayState(widget->ChestAnimator, kChestOpened, 1.0f);
            PlayState(widget->ChestEffectAnimator, kChestOpened, 1.0f);
        }
        else if (!floor->DrawsAsChest() && i > current)
            PlayState(widget->FloorAnimator, kFloorDefeated);
        else if (!floor->DrawsAsChest() && i < current)
            PlayState(widget->FloorAnimator, i == 0 ? kFloorWaitingTop : kFloorWaiting);
        FloorWidgets->Add(widget);
    }
    // FloorTop is negative, so negating it gives the space above the first floor.
    if (FloorScroller != nullptr)
        FloorScroller->SetContentLength(-FloorTop + static_cast<float>(count) * FloorSpacing + BottomMargin);
    if (FloorTouch != nullptr)
        FloorTouch->Item().SetEnabled(false);
    SetButtonsEnabled(false);

    // Clears what an earlier layout left. StartFloorBattle later assigns single fields and leaves
    // the others as it finds them.
    m_Setup = TowerBattleSetup();
    if (TowerRun::InRun())
        StartCoroutine(ReturnFromBattle());
    else
        StartCoroutine(BeginRun());
}

void TowerScreen::SetButtonsEnabled(bool enabled)
{
    for (const Ref<Sprite2DToolkit::UIItemComponent>& button : {FightButton, LeaveButton})
        if (button != nullptr)
            button->Item().SetEnabled(enabled);
}

// Valid only after Setup has filled the list and while the run has a current floor.
Ref<TowerFloorWidget> TowerScreen::CurrentWidget()
{
    return (*FloorWidgets)[TowerRun::FloorIndexFromTop()];
}

void TowerScreen::StartFloor()
{
    // Setup asks DrawsAsChest for a floor's look, while this asks StartsAsChest for what happens
    // on it; the two are separate questions and must not be swapped.
    if (TowerRun::CurrentFloorEntry()->StartsAsChest())
        StartCoroutine(ChestFloor());
    else
        StartCoroutine(BattleFloorIntro());
}

// Gathers the floor's battle data in m_Setup, hands it over and then loads the battle scene, at
// once or after a fade. The hand-over comes before the load so that the data is in place when the
// scene opens.
void TowerScreen::StartFloorBattle()
{
    // Further presses during the fade end here, so a floor is not handed over or loaded twice.
    if (BattleStarting)
        return;
    Ref<TowerFloor> floor = TowerRun::CurrentFloorEntry();
    std::optional<TowerOpponentProfile> opponent = Link().FindOpponent(floor->OpponentId);
    // A floor whose opponent the catalog lacks cannot be fought; the player may still leave.
    if (!opponent.has_value())
    {
        NuvroEngine::Debug::LogError(System::String::New(kUnknownOpponentLog + std::to_string(floor->OpponentId)));
        return;
    }
    // Set only once the opponent is known; set before the lookup, it would block later presses
    // after a failed one.
    BattleStarting = true;

    // A name key, when there is one, wins over the plain name, just as an alternative portrait
    // wins over the usual one.
    m_Setup.opponentName = opponent->nameKey.empty() ? opponent->plainName : Game::Core::LocalizationService::GetText(opponent->nameKey);
    m_Setup.opponentPlainName = opponent->plainName;
    m_Setup.opponentPortrait = opponent->alternativePortrait.empty() ? opponent->portrait : opponent->alternativePortrait;
    m_Setup.opponentProfileId = opponent->profileId;
    m_Setup.opponentText = opponent->text;
    m_Setup.valueB = floor->BattleValueB;
    m_Setup.valueA = floor->BattleValueA;

    std::optional<TowerPrize> prize;
    if (floor->HasPrize && floor->PrizeIds != nullptr)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < floor->PrizeIds->Count(); ++i)
            ids.push_back((*floor->PrizeIds)[i]);
        // The draw is made among the entries the link returns, not among the ids, so an id it has
        // no entry for cannot be picked. Three entries give an index of 0, 1 or 2.
        std::vector<TowerPrize> entries = Link().PrizesByIds(ids);
        if (!entries.empty())
            prize = entries[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(entries.size())))];
    }
    // Without a prize the battle prize is disarmed, so an earlier floor's is not handed out again.
    Link().SetBattlePrize(prize);

    const std::string text = System::String::Utf8Of(floor->BattleText);
    m_Setup.text = text.empty() ? TowerBattleSetup::kDefaultText : text;
    m_Setup.opponentMode = floor->BattleValueC;
    // Without a pending tower these two values keep what m_Setup already holds.
    if (Ref<TowerDefinition> pending = Tower::TowerScreen::PendingTower(); pending != nullptr)
    {
        m_Setup.towerValueA = pending->SetupValueA;
        m_Setup.optionValue = pending->SetupValueB;
    }
    m_Setup.opponentItemId = floor->BattleValueD;
    Link().HandOverBattle(m_Setup, floor->Opponents);

    if (FadeSprite != nullptr)
    {
        FadeSprite->gameObject()->SetActive(true);
        // The tween runs on after this method returns, so its getter and setter hold a Ref that
        // keeps the screen object alive.
        Ref<TowerScreen> self(this);
        auto fade = Tweening::TweenHost::Manager().To<float>([self] { return self->get_FadeAlpha(); }, [self](float alpha) { self->set_FadeAlpha(alpha); },
                                                             1.0f, kFadeSeconds);
        fade->SetEase(Tween::Ease::kInCubic);
        // The link is looked up again when the fade ends, since it may have been uninstalled
        // meanwhile; then no scene is loaded.
        fade->OnComplete([] {
            if (TowerScreenLink* link = TowerScreenLink::Installed())
                link->LoadBattleScene();
        });
    }
    else
        Link().LoadBattleScene();
}

void TowerScreen::OnLeavePressed()
{
    StartCoroutine(ConfirmLeave());
}

ScriptRuntime::IEnumerator TowerScreen::ConfirmLeave()
{
    Ref<NuvroEngine::GameObject> popup = Link().ShowLeavePopup();
    if (popup == nullptr)
        co_return;
    // The pop-up counts as answered once it is hidden, which is checked each time the coroutine
    // resumes.
    while (popup != nullptr && popup->activeSelf())
        co_yield nullptr;
    // Zero means stay: the run goes on and the pop-up is given back. Other results leave the
    // tower.
    if (Link().PopupResult(popup) != 0)
        LeaveTower();
    else
        Link().ReleasePopup(popup);
}

void TowerScreen::LeaveTower()
{
    // The run is cleared before the scene changes, so the next tower screen takes the BeginRun
    // path and not ReturnFromBattle.
    TowerRun::Reset();
    Tower::TowerScreen::SetSkipCompletionRecord(false);
    Link().LoadReturnScene();
}

void TowerScreen::OnScroll(float value)
{
    if (Background == nullptr)
        return;
    Ref<NuvroEngine::Transform> transform = Background->transform();
    Vector3 at = transform->localPosition();
    // Only y follows the scroll. With a range of 300, a value of 0.5 puts the background at y 150.
    transform->set_localPosition({at.x, ParallaxRange * value, at.z});
}

void TowerScreen::OnInviteAccepted(Ref<ScriptRuntime::Object> invite)
{
    // The run ends as in LeaveTower, but the way leads to the battle lobby instead of the return
    // scene.
    TowerRun::Reset();
    Tower::TowerScreen::SetSkipCompletionRecord(false);
    Link().OpenBattleLobby(std::move(invite));
}

void TowerScreen::PlayCompletion()
{
    StartCoroutine(Completion());
}

// The scroll and fade accessors offer a plain value that a tween can drive; with the component
// missing, reads give 0 and writes do nothing.
float TowerScreen::get_ScrollValue()
{
    return FloorScroller != nullptr ? FloorScroller->Value() : 0.0f;
}

void TowerScreen::set_ScrollValue(float value)
{
    if (FloorScroller != nullptr)
        FloorScroller->SetValue(value);
}

float TowerScreen::get_FadeAlpha()
{
    return FadeSprite != nullptr ? FadeSprite->Sprite().Alpha() : 0.0f;
}

void TowerScreen::set_FadeAlpha(float alpha)
{
    if (FadeSprite != nullptr)
        FadeSprite->Sprite().SetAlpha(alpha);
}

// Shrinks the object at once and lets it grow back to the scale it had on entry. That scale is the
// tween's target, so it is read before being overwritten, and the object should be at its full
// size when this is called.
std::shared_ptr<Tween::Tween> TowerScreen::StartPopIn(const Ref<NuvroEngine::GameObject>& object)
{
    Ref<NuvroEngine::Transform> transform = object->transform();
    const Vector3 scale = transform->localScale();
    transform->set_localScale({kPopInStart, kPopInStart, 1.0f});
    auto tween = Tweening::Scale(transform, scale, kPopInSeconds);
    tween->SetEase(Tween::Ease::kOutBack);
    m_LastPopIn = tween;
    return tween;
}
} // namespace Game::Tower::Screen

NUVRO_SCRIPT_CLASS(Game::Tower::Screen::TowerScreen, NuvroEngine::NovaBehaviour, "Game.Tower.dll", "Game.Tower", "TowerScreen")
{
    using Game::Tower::Screen::TowerScreen;
    c.Field("FightButton", &TowerScreen::FightButton);
    c.Field("LeaveButton", &TowerScreen::LeaveButton);
    c.Field("FloorScroller", &TowerScreen::FloorScroller);
    c.Field("FloorContent", &TowerScreen::FloorContent);
    c.Field("FloorTouch", &TowerScreen::FloorTouch);
    c.Field("Background", &TowerScreen::Background);
    c.Field("TitleBanner", &TowerScreen::TitleBanner);
    c.Field("TitleBannerAnimator", &TowerScreen::TitleBannerAnimator);
    c.Field("TitleBannerSprites", &TowerScreen::TitleBannerSprites);
    c.Field("TitleText", &TowerScreen::TitleText);
    c.Field("TeamPanelRef", &TowerScreen::TeamPanelRef);
    c.Field("CompleteBanner", &TowerScreen::CompleteBanner);
    c.Field("CompleteBannerAnimator", &TowerScreen::CompleteBannerAnimator);
    c.Field("CompleteBannerSprite", &TowerScreen::CompleteBannerSprite);
    c.Field("RevealPanel", &TowerScreen::RevealPanel);
    c.Field("RewardInputBlocker", &TowerScreen::RewardInputBlocker);
    c.Field("FloorTop", &TowerScreen::FloorTop);
    c.Field("FloorSpacing", &TowerScreen::FloorSpacing);
    c.Field("BottomMargin", &TowerScreen::BottomMargin);
    c.Field("FadeSprite", &TowerScreen::FadeSprite);
    // State worked out while the screen runs, flagged as not serialized, unlike the references and
    // layout numbers above.
    constexpr auto kRuntime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("ParallaxRange", &TowerScreen::ParallaxRange, kRuntime);
    c.Field("Marker", &TowerScreen::Marker, kRuntime);
    c.Field("MarkerAnimator", &TowerScreen::MarkerAnimator, kRuntime);
    c.Field("FloorWidgets", &TowerScreen::FloorWidgets, kRuntime);
    c.Field("SelectedFigure", &TowerScreen::SelectedFigure, kRuntime);
    c.Field("BattleStarting", &TowerScreen::BattleStarting, kRuntime);
    c.Field("CurrentTower", &TowerScreen::CurrentTower, kRuntime);
    c.Method("ctor", &TowerScreen::ctor);
    c.Method("Awake", &TowerScreen::Awake);
    c.Method("OnDestroy", &TowerScreen::OnDestroy);
    c.Method("OnEnable", &TowerScreen::OnEnable);
    c.Method("OnDisable", &TowerScreen::OnDisable);
    c.Method("Start", &TowerScreen::Start);
    c.Method("StartFloor", &TowerScreen::StartFloor);
    c.Method("StartFloorBattle", &TowerScreen::StartFloorBattle);
    c.Method("OnLeavePressed", &TowerScreen::OnLeavePressed);
    c.Method("PlayCompletion", &TowerScreen::PlayCompletion);
}
