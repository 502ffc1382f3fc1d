/*
 * Drives a map spot through a loop of events, conditions and taps. Enabling it hooks the tap and
 * subscribes to the clock, the player data and the ticket hunt, and their handlers all lead to
 * Refresh, which works out from saved state whether to Show or Hide. A tap goes through OnTap to
 * React, which either records the use at once or, for purchases and trades, starts a pop-up
 * coroutine that records it after confirmation. The use is kept as a saved integer under Key, and
 * that is what later Refresh calls look at. Initialised pairs subscribing with unsubscribing, and
 * Busy spans the life of a pop-up.
 */
#include "Game/Map/Objects/MapEventSpot.h"

#include <algorithm>

#include "Game/Core/Helpers/ParticleAttractor.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/Views/CameraFacing.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// Goes through the engine's own object-to-bool conversion instead of a bare pointer comparison.
// The waiting loops below depend on it, because they hold a Ref to an object that may go away
// between two frames.
bool SpotPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Does nothing when no sound player is installed, so callers need no check of their own.
void PlaySound(const char* name, float delay)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        request.volume = 1.0f;
        request.delay = delay;
        sounds->Play(request);
    }
}

// Linear search that returns the first entry with the id. A null list ends the loop before its
// first step and null elements are skipped; both cases, like an unknown id, give nullptr.
Ref<Game::Figures::DistrictEntry> FindLetter(const PlayerData& player, int32_t letterId)
{
    const auto& letters = player.get_DistrictEntries();
    for (int32_t i = 0; letters.Get() != nullptr && i < letters->Count(); ++i)
        if ((*letters)[i].Get() != nullptr && (*letters)[i]->Id == letterId)
            return (*letters)[i];
    return nullptr;
}
} // namespace

void FigurePick::ctor()
{
    // The map reads a negative number as "not set" and tests with >= 0, so 0 is a usable id and
    // value.
    FigureId = -1;
    Value = -1;
}

void MapEventSpot::ctor()
{
    Key = System::String::New("");
    // The ids and RewardAmount start at -1 because the checks in Refresh and React treat 0 as a
    // real value; a default of 0 would switch on conditions and rewards nobody set.
    EntryId = -1;
    LetterId = -1;
    FigureId = -1;
    Rewards = ScriptRuntime::New<RewardList>();
    RewardId = -1;
    RewardAmount = -1;
    EntryToComplete = -1;
    ExcludedOwnedId = -1;
    RequiredOwnedId = -1;
    MissionText = System::String::New("");
    CooldownKey = System::String::New("");
}

void MapEventSpot::Awake()
{
    // Both references are looked up on the spot's own object, replacing whatever the registered
    // fields held before. OnEnable needs TapItem, so this has to happen first.
    TapItem = GetComponent<Sprite2DToolkit::UIItemComponent>();
    Collider = GetComponent<NuvroEngine::Collider>();
}

void MapEventSpot::OnEnable()
{
    // A handler id of 0 stands for "not subscribed" and keeps a second enable from adding a second
    // tap handler. The lambda captures a bare this, so OnDisable has to take it out again.
    if (SpotPartExists(TapItem.Get()) && m_TapHandler == 0)
        m_TapHandler = TapItem->Item().OnClick.Add([this] { OnTap(); });
    Initialise();
}

void MapEventSpot::OnDisable()
{
    if (SpotPartExists(TapItem.Get()) && m_TapHandler != 0)
        TapItem->Item().OnClick.Remove(m_TapHandler);
    // Cleared even when the tap item is already gone, so that the next OnEnable subscribes afresh.
    m_TapHandler = 0;
    Deinitialise();
}

// Hides the spot for the first frame and decides again at its end. If OnEnable found no
// GameContext yet, this second Initialise is also the one that subscribes; otherwise it just
// refreshes.
ScriptRuntime::IEnumerator MapEventSpot::Start()
{
    if (!NuvroEngine::Application::isPlaying())
        co_return;
    Hide(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Initialise();
}

// May be called repeatedly: the subscriptions are made once per enable, while Refresh runs on each
// call that gets past the two guards.
void MapEventSpot::Initialise()
{
    if (!NuvroEngine::Application::isPlaying())
        return;
    Ref<GameContext> context = GameContext::Instance();
    // Leaves before Initialised is set, so a later call can still do the whole setup.
    if (context == nullptr)
        return;
    if (!Initialised)
    {
        Initialised = true;
        if (Ref<Game::FrontEnd::CameraFacing> facing = GetComponent<Game::FrontEnd::CameraFacing>(); facing != nullptr && context->MapCamera() != nullptr)
            facing->SetTarget(context->MapCamera()->transform());
        if (Ref<GameEvents> clock = GameEvents::Current(); clock != nullptr)
        {
            // The clock's ScreenEvent is taken here as the start of a new day and its StateEvent
            // as the half-day change, whatever their names suggest. Deinitialise must keep the
            // same pairing.
            clock->add_ScreenEvent(GameEvents::Handler(Ref<MapEventSpot>(this), &MapEventSpot::OnNewDay));
            clock->add_StateEvent(GameEvents::Handler(Ref<MapEventSpot>(this), &MapEventSpot::OnHalfDay));
        }
        Ref<PlayerData> player = PlayerData::Instance();
        player->add_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MapEventSpot::OnEntryEvent));
        player->add_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MapEventSpot::OnEntryEvent));
        // Subscribed just for spots that depend on a letter. Deinitialise tests the same flag, so
        // NeedsReadLetter must not change while the spot is initialised, or adding and removing no
        // longer match.
        if (NeedsReadLetter)
            player->add_DistrictEntryMarked(PlayerData::DistrictEntryMarkedHandler(this, &MapEventSpot::OnEntryEvent));
        if (Ref<TicketHuntController> hunt = TicketHuntController::Current(); hunt != nullptr)
            hunt->add_HuntStarted(TicketHuntController::Handler(Ref<MapEventSpot>(this), &MapEventSpot::Refresh));
        // Read once from the clock before the first Refresh, which needs it for TimeOfDay; from
        // then on OnNewDay and OnHalfDay keep it current.
        InFirstHalf = GameEvents::FirstHalfOfDay();
    }
    Refresh();
}

// Mirror image of the subscribing part of Initialise. Each handler is built again from the same
// object and method, and removal relies on it matching the one that was added, so a subscription
// added there needs its counterpart here.
void MapEventSpot::Deinitialise()
{
    if (!NuvroEngine::Application::isPlaying() || !Initialised)
        return;
    Initialised = false;
    if (Ref<GameEvents> clock = GameEvents::Current(); clock != nullptr)
    {
        clock->remove_ScreenEvent(GameEvents::Handler(Ref<MapEventSpot>(this), &MapEventSpot::OnNewDay));
        clock->remove_StateEvent(GameEvents::Handler(Ref<MapEventSpot>(this), &MapEventSpot::OnHalfDay));
    }
    // Taking the handlers out never makes the player data.
    if (PlayerData::HasInstance())
    {
        Ref<PlayerData> player = PlayerData::Instance();
        player->remove_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MapEventSpot::OnEntryEvent));
        player->remove_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MapEventSpot::OnEntryEvent));
        if (NeedsReadLetter)
            player->remove_DistrictEntryMarked(PlayerData::DistrictEntryMarkedHandler(this, &MapEventSpot::OnEntryEvent));
    }
    if (Ref<TicketHuntController> hunt = TicketHuntController::Current(); hunt != nullptr)
        hunt->remove_HuntStarted(TicketHuntController::Handler(Ref<MapEventSpot>(this), &MapEventSpot::Refresh));
}

void MapEventSpot::OnNewDay()
{
    // Set before Refresh, because the TimeOfDay test reads it.
    InFirstHalf = true;
    Refresh();
}

void MapEventSpot::OnHalfDay()
{
    InFirstHalf = false;
    Refresh();
}

// Works out visibility from scratch. The shown flag starts from the saved use and the day, and
// each later condition is looked at just while it is still true, so a failed condition cannot be
// undone by a later one. Spots that pass them all still face the chance roll or the cooldown.
void MapEventSpot::Refresh()
{
    // Checked before any saved state is touched: during a hunt, or for a reward-by-id spot without
    // an id, the spot hides and an old use stays recorded until a later Refresh.
    if (TicketHuntController::IsHuntRunning() || (Kind == kRewardById && RewardId < 0))
    {
        Hide(false);
        return;
    }
    Ref<PlayerData> player = PlayerData::Instance();
    const std::string key = System::String::Utf8Of(Key);
    // A use of an earlier day no longer counts.
    if (!UseIsPermanent && player->HasSavedInt(key) && player->GetSavedInt(key) != player->get_DayIndex())
        player->ClearSavedInt(key);
    Ref<GameEvents> clock = GameEvents::Current();
    // Without a clock the day counts as 0, so a spot with a MinDay of 1 or more stays hidden.
    const int32_t day = clock != nullptr ? clock->get_Day() : 0;
    // Here the mere presence of the key counts, not its number, so a permanent use saved with day
    // 0 still keeps the spot hidden.
    bool shown = !player->HasSavedInt(key) && day >= MinDay;
    if (shown && CheckProgress)
    {
        // The three progress conditions are independent and a negative id skips its own. An
        // EntryId must name an entry the player has and has not completed; an unknown entry hides
        // the spot.
        if (EntryId >= 0)
        {
            Ref<Game::Missions::MissionEntry> entry = player->FindEntry(EntryId);
            shown = entry.Get() != nullptr && !entry->IsCompleted;
        }
        if (RequiredOwnedId >= 0 && !player->HasOwned(RequiredOwnedId))
            shown = false;
        if (ExcludedOwnedId >= 0 && player->HasOwned(ExcludedOwnedId))
            shown = false;
    }
    if (shown && NeedsReadLetter)
    {
        Ref<Game::Figures::DistrictEntry> letter = FindLetter(*player, LetterId);
        shown = letter.Get() != nullptr && letter->Marked;
    }
    // A trade spot shows while the player owns the figure asked for; a negative FigureId asks for
    // none.
    if (shown && Kind == kTrade && FigureId >= 0)
        shown = player->HasFigure(FigureId);
    // 1 limits the spot to the first half of the day and 2 to the second; any other value sets no
    // limit.
    if (shown && TimeOfDay == 1)
        shown = InFirstHalf;
    else if (shown && TimeOfDay == 2)
        shown = !InFirstHalf;
    if (!shown)
    {
        Hide(false);
        return;
    }
    if (Kind == kMissionMessage)
        Chance = 1.0f;
    if (!UseCooldown)
    {
        // A failed roll keeps whatever the spot showed before.
        if (Chance < 1.0f && !(NuvroEngine::Random::value() < Chance))
            return;
        Show();
        return;
    }
    // Chance plays no part on this path. With nothing saved the default of -1 keeps the spot
    // hidden. A saved day of 10 and a CooldownDays of 3 show it from day index 13 on, while 12
    // still hides it.
    const int32_t since = Game::Figures::SaveSystem::GetIntOrDefault(System::String::Utf8Of(CooldownKey), -1);
    if (since >= 0 && player->get_DayIndex() >= since + CooldownDays)
        Show();
    else
        Hide(false);
}

// Collider and visual are switched together here and in Hide, so a hidden spot does not stay
// tappable. Either part may be absent.
void MapEventSpot::Show()
{
    if (SpotPartExists(Collider.Get()))
        Collider->set_enabled(true);
    if (SpotPartExists(Visual.Get()))
        Visual->SetActive(true);
}

void MapEventSpot::Hide(bool delayed)
{
    // The delayed form just starts a coroutine that calls back with false, so it returns while the
    // spot is still on screen.
    if (delayed)
    {
        StartCoroutine(System::String::New(kDelayedHideRoutine));
        return;
    }
    if (SpotPartExists(Collider.Get()))
        Collider->set_enabled(false);
    if (SpotPartExists(Visual.Get()))
        Visual->SetActive(false);
}

ScriptRuntime::IEnumerator MapEventSpot::DelayedHideRoutine()
{
    // Two end-of-frame waits keep the visual on for a moment after a tap, as OnTap starts the tap
    // animation after React has already called Use.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Hide(false);
}

// Records the spot as used and writes the save at once. Changes that should be part of that save,
// such as spent coins, have to be made before this call.
void MapEventSpot::Use()
{
    Hide(true);
    Ref<GameEvents> clock = GameEvents::Current();
    PlayerData::Instance()->SetSavedInt(System::String::Utf8Of(Key), clock != nullptr ? clock->get_Day() : 0);
    Game::Figures::SaveSystem::Save();
}

void MapEventSpot::OnTap()
{
    Ref<GameContext> context = GameContext::Instance();
    // Taps are dropped while the touch camera is in its overview, and below while the reward
    // screen is busy.
    if (context != nullptr && SpotPartExists(context->TouchCamera.Get()) && context->TouchCamera->get_IsOverview())
        return;
    if (Game::Missions::RewardScreen* rewards = Game::Missions::RewardScreen::Instance(); rewards != nullptr && rewards->IsBusy())
        return;
    const bool inputOff = context != nullptr && SpotPartExists(context->PathFinder.Get()) && !context->PathFinder->AcceptsInput();
    // Switched-off path finder input does not block the tap by itself; it is dropped just when an
    // installed story link also forbids map taps. That is why the pop-up kinds need the Busy check
    // in React as well.
    if (inputOff)
        if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr && !story->GuideAllowsMapTaps())
            return;
    React();
    // Animation and sound follow the tap even when React did nothing, for instance while a pop-up
    // is already open.
    if (SpotPartExists(Animator.Get()))
    {
        Animator->Play(System::String::New(kTapState));
        PlaySound(kTapSound, 0.0f);
    }
}

// Kinds with an immediate effect call Use first, so the spot is spent even if its payload turns
// out to be empty or the reward screen is absent. Purchase and trade leave Use to their
// coroutines, so a cancelled pop-up keeps the spot available.
void MapEventSpot::React()
{
    Ref<PlayerData> player = PlayerData::Instance();
    Game::Missions::RewardScreen* rewards = Game::Missions::RewardScreen::Instance();
    switch (Kind)
    {
    case kCoinShower:
        Use();
        StartCoroutine(System::String::New(kCoinShowerRoutine));
        break;
    case kConversation:
        Use();
        if (SpotPartExists(Conversation.Get()))
            if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
                context->PlayConversation(Conversation, 0.0f);
        break;
    case kRewards:
        Use();
        if (Rewards.Get() != nullptr && Rewards->Count() > 0 && rewards != nullptr)
            rewards->Present(Rewards);
        break;
    case kRewardById:
        Use();
        if (RewardId >= 0 && rewards != nullptr)
            rewards->ShowRewardById(RewardId);
        break;
    case kCompleteEntry:
        Use();
        if (EntryToComplete >= 0)
            player->SetEntryCompleted(EntryToComplete, false);
        break;
    case kMissionMessage:
        Use();
        if (!System::String::Utf8Of(MissionText).empty())
            Game::Missions::MissionServices::Current().RaiseMissionMessage(System::String::Utf8Of(MissionText));
        break;
    case kPurchase:
        // Busy is set by OpenPopup before the coroutine first waits, so a second tap cannot open a
        // second pop-up.
        if (!Busy)
            StartCoroutine(System::String::New(kPurchaseRoutine));
        break;
    case kTrade:
        if (!Busy)
            StartCoroutine(System::String::New(kTradeRoutine));
        break;
    case kRewardAmount:
        Use();
        if (RewardAmount >= 0 && rewards != nullptr)
            rewards->ShowRewardAmount(RewardAmount);
        break;
    case kFigureReward:
        Use();
        // A random pick needs the game's figure picker, which the map does not reach; such
        // a reward gives nothing here.
        if (FigureReward.Get() != nullptr && !FigureReward->IsRandom && FigureReward->FigureId >= 0 && FigureReward->Value >= 0 && rewards != nullptr)
            rewards->ShowRewardPair(FigureReward->FigureId, FigureReward->Value);
        break;
    default:
        break;
    }
}

// Prepares the two counters that AddCoinTick pays out from, so it has to run before the first
// particle arrives. The payments add up to CoinAmount when maximumParticles is no larger than it
// and exactly that many particles arrive.
void MapEventSpot::ShareCoins(int32_t maximumParticles)
{
    // Without coins or particles there is nothing to share, and nothing to divide by.
    if (CoinAmount <= 0 || maximumParticles <= 0)
    {
        CoinsPerParticle = 0;
        CoinRemainder = 0;
        return;
    }
    // 25 coins over 10 particles give 2 each with a remainder of 5: the first five arrivals pay 3
    // and the other five pay 2, which makes 15 + 10 = 25. For 3 coins over 10 particles the
    // division gives 0, which is raised to 1.
    CoinsPerParticle = std::max(1, CoinAmount / maximumParticles);
    // With at least as many particles as coins the remainder must stay 0: 3 % 10 is 3 and would
    // pay extra coins on top of the one per particle.
    CoinRemainder = maximumParticles < CoinAmount ? CoinAmount % maximumParticles : 0;
}

void MapEventSpot::AddCoinTick()
{
    int32_t coins = CoinsPerParticle;
    // The remainder is handed out one coin at a time to the earliest arrivals until it is used up.
    if (CoinRemainder > 0)
    {
        ++coins;
        --CoinRemainder;
    }
    // The HUD's coin counter follows the balance.
    if (coins > 0)
        PlayerData::Instance()->AddCurrency(coins);
}

// Spawns the effect at the spot, lets the HUD's coin counter attract the particles, and pays the
// player through AddCoinTick as they arrive. React has already called Use by then.
ScriptRuntime::IEnumerator MapEventSpot::CoinShowerRoutine()
{
    // A shower of no coins spawns nothing.
    if (CoinAmount <= 0)
        co_return;
    Ref<GameHud> hud = GameHud::Instance();
    Ref<Game::Core::ParticleAttractor> attractor;
    if (hud != nullptr && SpotPartExists(hud->coinCounter.Get()))
        attractor = hud->coinCounter->GetComponent<Game::Core::ParticleAttractor>();
    PlaySound(kCoinSound, kCoinSoundDelay);
    Ref<NuvroEngine::GameObject> effect = Game::Core::ObjectPool::Spawn(System::String::New(kCoinShowerPath), NuvroEngine::Vector3{});
    if (effect == nullptr)
        co_return;
    Ref<NuvroEngine::ParticleSystem> system = effect->GetComponent<NuvroEngine::ParticleSystem>();
    if (system == nullptr)
        co_return;
    NuvroEngine::ParticleSystem::MainModule main = system->main();
    // Asks for one particle per coin at most. ShareCoins below reads the maximum back from the
    // system, so the shares follow the value actually in force.
    main.set_maxParticles(CoinAmount);
    Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main();
    Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance();
    if (camera != nullptr && gameCamera != nullptr)
    {
        // The spot's position is carried from the main camera's view into the game camera's world
        // by way of screen coordinates, then flattened to z = 0. If either camera is absent the
        // effect stays where it was spawned.
        const NuvroEngine::Vector3 screen = camera->WorldToScreenPoint(transform()->position());
        const NuvroEngine::Vector3 world = gameCamera->ScreenToWorld(screen.x, screen.y, screen.z);
        effect->transform()->set_position(NuvroEngine::Vector3{world.x, world.y, 0.0f});
    }
    ShareCoins(main.maxParticles());
    if (attractor == nullptr)
        co_return;
    attractor->Attract(system);
    // Kept in a variable so that the very same handler is removed at the end; left on the coin
    // counter's attractor, it would pay out again for later particles.
    const Game::Core::ParticleAttractor::PlainHandler tick(Ref<MapEventSpot>(this), &MapEventSpot::AddCoinTick);
    attractor->add_ParticleArrived(tick);
    // Checks once a frame and also ends if the attractor goes away, in which case there is nothing
    // to unsubscribe from.
    while (SpotPartExists(attractor.Get()) && attractor->Count() > 0)
        co_yield nullptr;
    if (SpotPartExists(attractor.Get()))
        attractor->remove_ParticleArrived(tick);
}

// Busy is set and the path finder's input switched off before the spawn, so even a nullptr result
// has to be followed by ClosePopup; otherwise the spot stays locked and the map input off. The
// caller activates the pop-up after filling in its texts.
Ref<NuvroEngine::GameObject> MapEventSpot::OpenPopup(const char* path)
{
    Busy = true;
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && SpotPartExists(context->PathFinder.Get()))
        context->PathFinder->SetAcceptsInput(false);
    Ref<NuvroEngine::GameObject> popup = Game::Core::ObjectPool::Spawn(System::String::New(path), NuvroEngine::Vector3{}, false);
    if (popup == nullptr)
        return nullptr;
    if (Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main(); camera != nullptr)
        popup->transform()->SetParent(camera->transform(), true);
    // Set after the parenting, because a local position is relative to the parent, here the main
    // camera when there is one.
    popup->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kPopupDepth});
    return popup;
}

// Undoes OpenPopup and accepts null, so the failure paths of both routines can use it too. Input
// is turned back on without regard to its state before the pop-up.
void MapEventSpot::ClosePopup(Ref<NuvroEngine::GameObject> popup)
{
    if (popup != nullptr)
        Game::Core::ObjectPool::Release(popup);
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && SpotPartExists(context->PathFinder.Get()))
        context->PathFinder->SetAcceptsInput(true);
    Busy = false;
}

ScriptRuntime::IEnumerator MapEventSpot::PurchaseRoutine()
{
    Ref<NuvroEngine::GameObject> popupObject = OpenPopup(kPurchasePopupPath);
    Ref<Game::FrontEnd::PopupWidget> popup = popupObject != nullptr ? popupObject->GetComponent<Game::FrontEnd::PopupWidget>() : nullptr;
    if (popup == nullptr)
    {
        // The object may exist without a PopupWidget, so it is still handed back to the pool here.
        ClosePopup(popupObject);
        co_return;
    }
    popup->SetTitle(Game::Core::LocalizationService::GetText(kPurchaseTitleKey));
    popup->SetMessage(Game::Core::LocalizationService::GetText(kPurchaseBodyKey));
    popupObject->SetActive(true);
    popup->SetPrice(0, Price);
    Ref<PlayerData> player = PlayerData::Instance();
    // Having exactly the price is enough: 50 coins pay for a Price of 50, while 49 disable the
    // confirm button.
    if (player->get_Coins() >= Price)
        popup->EnableConfirm();
    else
        popup->DisableConfirm();
    // The pop-up signals that it is finished by becoming inactive; its answer is read after that.
    while (SpotPartExists(popupObject.Get()) && popupObject->activeSelf())
        co_yield nullptr;
    // The coins are counted again: a purchase that can no longer be paid changes nothing.
    if (SpotPartExists(popup.Get()) && popup->Result() && player->get_Coins() >= Price)
    {
        // Paid before Use, so the save made there comes after the deduction. The result is also
        // read before ClosePopup releases the pop-up to the pool, where it could be handed out
        // again.
        player->SpendCurrency(Price);
        Use();
        if (EntryToComplete >= 0)
            player->SetEntryCompleted(EntryToComplete, false);
    }
    ClosePopup(popupObject);
}

ScriptRuntime::IEnumerator MapEventSpot::TradeRoutine()
{
    Ref<NuvroEngine::GameObject> popupObject = OpenPopup(kTradePopupPath);
    Ref<Game::FrontEnd::PopupWidget> popup = popupObject != nullptr ? popupObject->GetComponent<Game::FrontEnd::PopupWidget>() : nullptr;
    if (popup == nullptr)
    {
        ClosePopup(popupObject);
        co_return;
    }
    popup->SetTitle(Game::Core::LocalizationService::GetText(kTradeTitleKey));
    // EntryToComplete doubles as the mission id whose objective text becomes the message. Without
    // a mission list or a matching mission, this routine sets no message and the pop-up opens all
    // the same.
    if (Ref<Game::Missions::MissionList> list = Game::Missions::MissionListServices::InstalledList(); list.Get() != nullptr)
        if (Ref<Game::Missions::MissionDefinition> mission = list->GetMission(EntryToComplete); mission.Get() != nullptr)
            popup->SetMessage(Game::Core::LocalizationService::GetText(System::String::Utf8Of(mission->objectiveKey)));
    popupObject->SetActive(true);
    while (SpotPartExists(popupObject.Get()) && popupObject->activeSelf())
        co_yield nullptr;
    Ref<PlayerData> player = PlayerData::Instance();
    // The figure is looked for again: one traded away meanwhile leaves nothing to give.
    if (SpotPartExists(popup.Get()) && popup->Result() && (FigureId < 0 || player->HasFigure(FigureId)))
    {
        // As with the purchase, the player's side of the deal comes before Use and its save.
        player->ReleaseLowestOfDefinition(FigureId);
        Use();
        if (EntryToComplete >= 0)
            player->SetEntryCompleted(EntryToComplete, false);
    }
    ClosePopup(popupObject);
}
} // namespace Game::Map

// The strings are the names by which the script runtime knows the members, so renaming a C++
// member does not call for changing its string.
NUVRO_SCRIPT_CLASS(Game::Map::FigurePick, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "FigurePick")
{
    using Game::Map::FigurePick;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &FigurePick::ctor);
    c.Field("FigureId", &FigurePick::FigureId);
    c.Field("Value", &FigurePick::Value);
    c.Field("IsRandom", &FigurePick::IsRandom);
    c.Field("SecondFlag", &FigurePick::SecondFlag);
}

// Makes the spot's public state and its engine callbacks known to the script runtime. Helpers
// called just from C++, such as ShareCoins, React and the pop-up pair, are not listed.
NUVRO_SCRIPT_CLASS(Game::Map::MapEventSpot, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapEventSpot")
{
    using Game::Map::MapEventSpot;
    c.Method("ctor", &MapEventSpot::ctor);
    c.Field("Key", &MapEventSpot::Key);
    c.Field("Kind", &MapEventSpot::Kind);
    c.Field("UseIsPermanent", &MapEventSpot::UseIsPermanent);
    c.Field("CheckProgress", &MapEventSpot::CheckProgress);
    c.Field("EntryId", &MapEventSpot::EntryId);
    c.Field("NeedsReadLetter", &MapEventSpot::NeedsReadLetter);
    c.Field("LetterId", &MapEventSpot::LetterId);
    c.Field("FigureId", &MapEventSpot::FigureId);
    c.Field("TimeOfDay", &MapEventSpot::TimeOfDay);
    c.Field("Chance", &MapEventSpot::Chance);
    c.Field("MinDay", &MapEventSpot::MinDay);
    c.Field("TapItem", &MapEventSpot::TapItem);
    c.Field("Collider", &MapEventSpot::Collider);
    c.Field("CoinAmount", &MapEventSpot::CoinAmount);
    c.Field("Conversation", &MapEventSpot::Conversation);
    c.Field("Rewards", &MapEventSpot::Rewards);
    c.Field("RewardId", &MapEventSpot::RewardId);
    c.Field("RewardAmount", &MapEventSpot::RewardAmount);
    c.Field("FigureReward", &MapEventSpot::FigureReward);
    c.Field("EntryToComplete", &MapEventSpot::EntryToComplete);
    c.Field("ExcludedOwnedId", &MapEventSpot::ExcludedOwnedId);
    c.Field("RequiredOwnedId", &MapEventSpot::RequiredOwnedId);
    c.Field("Visual", &MapEventSpot::Visual);
    c.Field("MissionText", &MapEventSpot::MissionText);
    c.Field("UseCooldown", &MapEventSpot::UseCooldown);
    c.Field("CooldownKey", &MapEventSpot::CooldownKey);
    c.Field("CooldownDays", &MapEventSpot::CooldownDays);
    c.Field("Price", &MapEventSpot::Price);
    c.Field("Animator", &MapEventSpot::Animator);
    c.Field("InFirstHalf", &MapEventSpot::InFirstHalf);
    c.Field("Initialised", &MapEventSpot::Initialised);
    c.Field("CoinsPerParticle", &MapEventSpot::CoinsPerParticle);
    c.Field("CoinRemainder", &MapEventSpot::CoinRemainder);
    c.Field("Busy", &MapEventSpot::Busy);
    c.Method("Awake", &MapEventSpot::Awake);
    c.Method("OnEnable", &MapEventSpot::OnEnable);
    c.Method("OnDisable", &MapEventSpot::OnDisable);
    c.Method("Start", &MapEventSpot::Start);
    c.Method("Initialise", &MapEventSpot::Initialise);
    c.Method("Deinitialise", &MapEventSpot::Deinitialise);
    c.Method("Refresh", &MapEventSpot::Refresh);
    c.Method("OnNewDay", &MapEventSpot::OnNewDay);
    c.Method("OnHalfDay", &MapEventSpot::OnHalfDay);
    c.Method("Show", &MapEventSpot::Show);
    c.Method("Hide", &MapEventSpot::Hide);
    c.Method("Use", &MapEventSpot::Use);
    c.Method("OnTap", &MapEventSpot::OnTap);
    c.Method("AddCoinTick", &MapEventSpot::AddCoinTick);
    // These four coroutines are started by name through the k...Routine constants, so each string
    // here has to stay equal to its constant.
    c.Method("DelayedHideRoutine", &MapEventSpot::DelayedHideRoutine);
    c.Method("CoinShowerRoutine", &MapEventSpot::CoinShowerRoutine);
    c.Method("PurchaseRoutine", &MapEventSpot::PurchaseRoutine);
    c.Method("TradeRoutine", &MapEventSpot::TradeRoutine);
}
