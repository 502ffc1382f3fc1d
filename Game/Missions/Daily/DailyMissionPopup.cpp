/*
 * Shows the day's mission in a pooled pop-up over the map, and runs the map button that opens it
 * and carries the badge for a new mission. The button spawns the pop-up, places it and calls Open,
 * which hands over to Refresh; that fetches the current mission, redraws for the player's district
 * and starts the countdown again. Enabling the pop-up attaches its click and event handlers and
 * holds back the map's taps, and disabling it undoes both. Accepting and closing both end in
 * Release, which acts once per showing. The script registrations at the end give the runtime its
 * names for the fields and methods.
 */
#include "Game/Missions/Daily/DailyMissionPopup.h"

#include <cstdio>
#include <iterator>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/PendingReward.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Map/DailyReward/DailyRewardPopup.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Game/Missions/Daily/DailyMissionText.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/ScreenParts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions::Daily
{
using Game::Core::LocalizationService;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;
using ScreenParts::SetLabel;
using ScreenParts::ShowPart;

namespace
{
// The sprite tables by district 0, 1, 2.
constexpr const char* kSpriteTables[DailyMissionPopup::kTableCount][DailyMissionPopup::kDistricts] = {
    {"DailyFrame_Town", "DailyFrame_Harbour", "DailyFrame_Tower"},
    {"DailyPanelA_Town", "DailyPanelA_Harbour", "DailyPanelA_Tower"},
    {"DailyPanelB_Town", "DailyPanelB_Harbour", "DailyPanelB_Tower"},
    {"DailyPanelC_Town", "DailyPanelC_Harbour", "DailyPanelC_Tower"},
    {"DailySide_Town", "DailySide_Harbour", "DailySide_Tower"},
    {"DailyBack_Town", "DailyBack_Harbour", "DailyBack_Tower"},
    {"DailyDecor_Town", "DailyDecor_Harbour", "DailyDecor_Tower"},
    {"DailyRibbon_Town", "DailyRibbon_Harbour", "DailyRibbon_Tower"},
    {"DailyStar_Town", "DailyStar_Harbour", "DailyStar_Tower"},
};
// The kind pictures: battles (kinds 0 and 1) and the others (kinds 2 and 3).
constexpr const char* kBattleKindSprite = "DailyKindBattle";
constexpr const char* kOtherKindSprite = "DailyKindCollect";

constexpr Sprite2D::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// White with zero alpha hides a sprite by tint while its object stays active, so a later white
// tint brings it back.
constexpr Sprite2D::Color kClear{1.0f, 1.0f, 1.0f, 0.0f};

Sprite2D::Color ToSprite(NuvroEngine::Color colour)
{
    return Sprite2D::Color{colour.r, colour.g, colour.b, colour.a};
}

// A missing component or an empty name leaves the present picture alone, so callers can pass
// optional parts without checking them.
void SetSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const std::string& name)
{
    if (sprite != nullptr && !name.empty())
        sprite->Sprite().SetSprite(name);
}

void Tint(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, Sprite2D::Color colour)
{
    if (sprite != nullptr)
        sprite->Sprite().SetColor(colour);
}

void Colour(const Ref<Sprite2DToolkit::TextMeshComponent>& label, NuvroEngine::Color colour)
{
    if (label != nullptr)
        label->Text().SetColor(ToSprite(colour));
}

// Switches the part's whole game object, whereas Draw below switches just the label component and
// leaves its object active.
template<typename T>
void Show(const Ref<T>& part, bool shown)
{
    if (part != nullptr)
        part->gameObject()->SetActive(shown);
}

// A caption's text stays but is not drawn while the mission is finished.
void Draw(const Ref<Sprite2DToolkit::TextMeshComponent>& label, bool drawn)
{
    if (label != nullptr)
        label->set_enabled(drawn);
}

std::string PopupText(const char* key)
{
    return LocalizationService::GetText(key, DailyMissionPopup::kTextTable);
}

// The plain name is used when the key is empty. With a key, whatever the localization service
// returns is shown, and the plain name is not consulted.
std::string NameOf(const Ref<System::String>& key, const Ref<System::String>& plain)
{
    const std::string text = System::String::Utf8Of(key);
    return text.empty() ? System::String::Utf8Of(plain) : LocalizationService::GetText(text);
}
} // namespace

// Captions and outline start with zero alpha and everything else starts opaque white, so a style
// nobody has filled in tints its captions fully transparent.
void DailyPopupStyle::ctor()
{
    captionColour = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    textColour = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    outlineColour = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    ribbonColourA = textColour;
    ribbonColourB = textColour;
    kindColour = textColour;
    starColour = textColour;
}

// A district outside the table falls back to column 0, so district -1 in the first row gives
// "DailyFrame_Town". The table index itself is not checked and has to be one of the Table values.
const char* DailyMissionPopup::SpriteOf(Table table, int32_t district)
{
    return kSpriteTables[table][district >= 0 && district < kDistricts ? district : 0];
}

// District 0 uses the bare name, while 1 and 2 append the suffix and their number: kind 2 in
// district 1 gives "DailyKindCollect", then kDistrictSuffix, then "1". A kind below 0 counts as a
// battle, because the test is kind <= 1.
std::string DailyMissionPopup::KindSprite(int32_t kind, int32_t district)
{
    std::string name = kind <= 1 ? kBattleKindSprite : kOtherKindSprite;
    if (district == 1 || district == 2)
        name += kDistrictSuffix + std::to_string(district);
    return name;
}

// Names a single reward, the first that applies: coins, second currency, then a figure or an item.
// A mission with 50 coins and item 7 therefore shows just the coins. The result is empty when the
// figure or item cannot be found.
std::string DailyMissionPopup::RewardText(const DailyMission& daily)
{
    if (daily.CoinReward > 0)
        return DailyMissionText::Format(PopupText(kMainCurrencyKey), std::to_string(daily.CoinReward));
    if (daily.SecondCurrencyReward > 0)
        return DailyMissionText::Format(PopupText(kSecondCurrencyKey), std::to_string(daily.SecondCurrencyReward));
    const Game::Figures::PlayerDataSources& sources = Game::Figures::PlayerDataSources::Current();
    // Item ids start at 0 here; a negative id means there is no item, and the reward is looked for
    // among the figures.
    if (daily.RewardItemId < 0)
    {
        if (daily.FigureRewards == nullptr || daily.FigureRewards->Count() == 0)
            return std::string();
        // Only the first figure reward is named. An entry of another type, or one without a
        // figure, gives the id -1, and the text then depends on what the lookup returns for it.
        const auto* reward = dynamic_cast<const Game::Figures::PendingReward*>((*daily.FigureRewards)[0].Get());
        const int32_t figureId = reward != nullptr && reward->Figure != nullptr ? reward->Figure->DefinitionId : -1;
        const Ref<Game::Figures::FigureDefinition> figure = sources.GetFigure(figureId);
        return figure != nullptr ? DailyMissionText::Format(PopupText(kRewardKey), NameOf(figure->DisplayNameKey, figure->Name)) : std::string();
    }
    const Ref<Game::Items::ItemDefinition> item = sources.GetItem(daily.RewardItemId);
    return item != nullptr ? DailyMissionText::Format(PopupText(kRewardKey), NameOf(item->get_NameKey(), item->get_Name())) : std::string();
}

// Splits the remaining time into hours, minutes and seconds: 3725 seconds give 3725 / 3600 = 1, 62
// % 60 = 2 and 3725 % 60 = 5, shown as 1, 02 and 05 with the separator between them. Hours are not
// wrapped at 24, part seconds are dropped, and a time already past shows as zero.
std::string DailyMissionPopup::CountdownText(int64_t ticksLeft)
{
    const int64_t seconds = ticksLeft > 0 ? ticksLeft / System::DateTime::kTicksPerSecond : 0;
    char clock[48];
    std::snprintf(clock, sizeof clock, "%lld%s%02lld%s%02lld", static_cast<long long>(seconds / 3600), kTimeSeparator, static_cast<long long>(seconds / 60 % 60),
                  kTimeSeparator, static_cast<long long>(seconds % 60));
    return PopupText(kTimeLeftKey) + kLabelSeparator + clock;
}

// Without a map context, or with a zone outside the districts, the answer is 0. Refresh uses the
// result directly as an index into styles, so it must stay within 0 to kDistricts - 1.
int32_t DailyMissionPopup::CurrentDistrict()
{
    const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    const int32_t zone = context != nullptr ? context->get_CurrentZone() : 0;
    return zone >= 0 && zone < kDistricts ? zone : 0;
}

// Creates one style per district, matching the index that CurrentDistrict returns.
void DailyMissionPopup::ctor()
{
    styles = ScriptRuntime::NewArray<Ref<DailyPopupStyle>>(kDistricts);
    for (int32_t i = 0; i < kDistricts; ++i)
        (*styles)[i] = ScriptRuntime::New<DailyPopupStyle>();
}

// The object is reused from a pool, so the flag left by the previous showing is cleared here;
// otherwise Release would return early and the pop-up could not be closed again.
void DailyMissionPopup::OnEnable()
{
    m_Released = false;
    Listen(true);
    SetMapInput(false);
}

// Release may have called Listen(false) already. For the buttons a second call does nothing,
// because their handles are then -1.
void DailyMissionPopup::OnDisable()
{
    Listen(false);
    SetMapInput(true);
}

// The map's taps wait while the pop-up shows, so a tap on the pop-up never walks the avatar.
void DailyMissionPopup::SetMapInput(bool enabled)
{
    const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    if (context != nullptr && NuvroEngine::Object::op_Implicit(context->PathFinder.Get()))
        context->PathFinder->SetAcceptsInput(enabled);
}

// Attaches or detaches the pop-up's handlers. Each button keeps the handle that Add returned, with
// -1 meaning not attached; an old handle is removed before a new one is added, so repeated calls
// leave one click handler per button.
void DailyMissionPopup::Listen(bool listen)
{
    const Ref<DailyMissionPopup> self(this);
    const auto hook = [listen](const Ref<Sprite2DToolkit::UIItemComponent>& button, int& handle, auto handler) {
        if (button == nullptr)
            return;
        if (handle >= 0)
            button->Item().OnClick.Remove(handle);
        handle = listen ? button->Item().OnClick.Add(handler) : -1;
    };
    hook(acceptButton, m_AcceptClick, [self] { self->Accept(); });
    hook(closeButton, m_CloseClick, [self] { self->Close(); });
    hook(rewardPanelButton, m_RewardPanelClick, [self] { self->OpenRewardPanel(); });
    if (Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current(); hub != nullptr)
    {
        // Removal passes a newly built handler, not the one that was added, so it relies on
        // handlers matching by object and method. The same holds for the manager's event below.
        const Game::Map::GameEvents::Handler opened(this, &DailyMissionPopup::Close);
        listen ? hub->add_MissionPanelOpening(opened) : hub->remove_MissionPanelOpening(opened);
    }
    // A new daily mission (midnight, a forced draw) shows at once in the open pop-up.
    if (Ref<DailyMissionManager> manager = DailyMissionManager::Instance(); manager != nullptr)
    {
        const DailyMissionManager::ChangedHandler changed(this, &DailyMissionPopup::Refresh);
        // Removed in both directions, so attaching twice still leaves a single Refresh on the
        // event.
        manager->remove_Changed(changed);
        if (listen)
            manager->add_Changed(changed);
    }
}

void DailyMissionPopup::PlayOpenClip()
{
    if (openClip == nullptr)
        return;
    if (const Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance(); player != nullptr)
        player->PlayClip(openClip, false, Game::Core::SoundPlayer::kDefaultPriority, Game::Core::SoundPlayer::kEffectsGroup, false, 1.0f, 0.0f);
}

// The clip is played here and not in Refresh, since Refresh also runs when the mission changes
// while the pop-up is already open.
void DailyMissionPopup::Open()
{
    PlayOpenClip();
    Refresh();
}

// Redraws the whole pop-up and may run at any time while it is open. The order matters: pictures
// and texts come first, then the district's colours, then the finished state, which hides parts
// that the earlier steps have shown.
void DailyMissionPopup::Refresh()
{
    NuvroEngine::Debug::Log(System::String::New(kRefreshText));
    // Accept and the countdown use this stored reference, so the mission accepted is the one last
    // drawn, even if the manager has moved on since.
    mission = DailyMissionManager::CurrentDailyMission();
    if (mission == nullptr)
    {
        // With no mission the frame and kind picture turn transparent and the texts are emptied. A
        // countdown that is already running is left alone here; its updates return early while
        // mission is null.
        Tint(frameSprite, kClear);
        Tint(kindSprite, kClear);
        for (const Ref<Sprite2DToolkit::TextMeshComponent>& label : {titleLabel, descriptionLabel, rewardLabel, countdownLabel})
            SetLabel(label, std::string());
        return;
    }
    const int32_t district = CurrentDistrict();
    // White undoes the transparent tint of an earlier refresh without a mission. The kind picture
    // gets its final colour from the district's style further down.
    Tint(frameSprite, kWhite);
    Tint(kindSprite, kWhite);
    // Pairs each sprite with its row in the sprite tables; pieces of the same sort, such as the
    // three stars, share a row. The entries refer to the fields themselves, so the list must not
    // outlive this call. The kind picture is set separately because its name also depends on the
    // mission.
    const struct
    {
        const Ref<Sprite2DToolkit::SpriteComponent>& sprite;
        Table table;
    } placed[] = {{frameSprite, kFrameTable}, {panelSpriteA, kPanelTableA}, {panelSpriteB, kPanelTableB}, {panelSpriteC, kPanelTableC}, {decorSpriteA, kDecorTable},
                  {decorSpriteB, kDecorTable}, {starA, kStarTable},        {starB, kStarTable},        {starC, kStarTable},        {ribbonSpriteA, kRibbonTable},
                  {ribbonSpriteB, kRibbonTable}, {sideSprite, kSideTable}, {backSprite, kBackTable}};
    for (const auto& part : placed)
        SetSprite(part.sprite, SpriteOf(part.table, district));
    SetLabel(descriptionLabel, DailyMissionText::Description(*mission.Get()));
    SetLabel(rewardLabel, RewardText(*mission.Get()));
    // The side piece belongs to the later districts' look.
    Tint(sideSprite, district != 0 ? kWhite : kClear);
    // Accepting is offered while the player's data has no entry for this mission id. The finished
    // state below can still hide the button.
    Show(acceptButton, PlayerData::Instance()->FindEntry(mission->Id) == nullptr);
    SetSprite(kindSprite, KindSprite(mission->Kind, district));

    // Has to follow the white tints above, as it replaces the kind picture's colour. Without a
    // style the parts keep the colours they have.
    const Ref<DailyPopupStyle>& style = (*styles)[district];
    if (style != nullptr)
    {
        Colour(headerLabel, style->captionColour);
        Colour(rewardCaption, style->captionColour);
        Colour(timeCaption, style->captionColour);
        Colour(descriptionLabel, style->textColour);
        Colour(rewardLabel, style->textColour);
        Tint(ribbonSpriteA, ToSprite(style->ribbonColourA));
        Tint(ribbonSpriteB, ToSprite(style->ribbonColourB));
        Tint(kindSprite, ToSprite(style->kindColour));
        for (const Ref<Sprite2DToolkit::SpriteComponent>& star : {starA, starB, starC})
            Tint(star, ToSprite(style->starColour));
    }
    // Difficulty 1 or lower shows one star, 2 shows two, and 3 or higher shows three. The first
    // star is switched on explicitly because a refresh for a finished mission hides all three.
    Show(starA, true);
    Show(starB, mission->Difficulty >= 2);
    Show(starC, mission->Difficulty > 2);

    // Comes after the normal drawing on purpose: a finished mission takes back the button, the
    // kind picture, the stars and the texts set above.
    const bool finished = DailyMissionManager::IsDailyMissionFinished();
    ShowPart(finishedMarker, finished);
    if (finished)
    {
        Show(acceptButton, false);
        Show(kindSprite, false);
        for (const Ref<Sprite2DToolkit::SpriteComponent>& star : {starA, starB, starC})
            Show(star, false);
        SetLabel(descriptionLabel, std::string());
        SetLabel(rewardLabel, std::string());
    }
    else
        Show(kindSprite, true);
    // Set in both directions on each full refresh, so the captions return when a new mission
    // replaces a finished one.
    Draw(descriptionLabel, !finished);
    Draw(rewardCaption, !finished);
    Draw(timeCaption, !finished);

    // Exactly one countdown runs.
    if (m_Countdown != nullptr)
        StopCoroutine(m_Countdown);
    m_Countdown = StartCoroutine(Countdown());
}

// Keeps the last text when the manager or the mission is missing. Besides the coroutine, the
// testers' clock shift calls this, so the new time shows without waiting for the next tick.
void DailyMissionPopup::UpdateCountdown()
{
    if (DailyMissionManager::Instance() == nullptr || mission == nullptr)
        return;
    SetLabel(countdownLabel, CountdownText(mission->TicksRemaining()));
}

// Has no end of its own: Refresh stops it before starting a new one, and Release stops it for
// good. The text is updated ahead of each wait, so the label does not lag a second behind at the
// start.
ScriptRuntime::IEnumerator DailyMissionPopup::Countdown()
{
    for (;;)
    {
        UpdateCountdown();
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    }
}

void DailyMissionPopup::Release()
{
    // Once: accepting opens the mission panel, whose opening closes the pop-up as well.
    if (m_Released)
        return;
    // Set before the other steps, so a Close that arrives while they run is turned away by the
    // check above.
    m_Released = true;
    Listen(false);
    if (m_Countdown != nullptr)
        StopCoroutine(m_Countdown);
    // Cleared so that the next showing does not try to stop a coroutine from this one.
    m_Countdown = nullptr;
    // Comes last because the object goes back to the pool here, with its handlers and countdown
    // already detached.
    Game::Core::ObjectPool::Release(gameObject());
}

// Puts the mission on the list with its finished description text, records it as started, gives
// the pop-up back and then opens the mission panel. If no list is installed, the mission is still
// started in the player's data.
void DailyMissionPopup::Accept()
{
    if (mission == nullptr)
        return;
    if (Ref<MissionList> list = MissionListServices::InstalledList(); list != nullptr)
        list->AddDailyMission(mission, System::String::New(DailyMissionText::Description(*mission.Get())));
    PlayerData::Instance()->StartMission(mission->Id, PlayerData::MissionStart::Daily);
    // Must come before the panel opens. Releasing takes Close off the hub's opening event, so
    // opening the panel does not call it and play the clip a second time.
    Release();
    if (Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current(); hub != nullptr)
    {
        hub->OpenMissionPanel();
        hub->RebuildMissionList();
    }
}

// Serves both the close button and the hub's panel-opening event. The clip used for opening is
// played for closing too.
void DailyMissionPopup::Close()
{
    PlayOpenClip();
    Release();
}

void DailyMissionPopup::OpenRewardPanel()
{
    NuvroEngine::Debug::Log(System::String::New(kRewardPanelText));
    const Ref<Game::Map::DailyRewardPopup> panel = Game::Map::DailyRewardPopup::Instance();
    // Returns before anything is held: it is the panel's Finished event that frees the buttons, so
    // without a panel they would stay blocked.
    if (panel == nullptr)
        return;
    // Held once however often the panel is opened.
    const Game::Map::MapEvent<>::Handler closed(this, &DailyMissionPopup::OnRewardPanelClosed);
    panel->remove_Finished(closed);
    panel->add_Finished(closed);
    panel->Show(true, false);
    HoldForRewardPanel(true);
}

void DailyMissionPopup::OnRewardPanelClosed()
{
    HoldForRewardPanel(false);
}

// While held, the close and accept buttons stay visible but take no input, and the reward button
// disappears. Letting go does not change whether the accept button is shown, which remains as
// Refresh decided.
void DailyMissionPopup::HoldForRewardPanel(bool held)
{
    for (const Ref<Sprite2DToolkit::UIItemComponent>& button : {closeButton, acceptButton})
        if (button != nullptr)
            button->Item().SetEnabled(!held);
    Show(rewardPanelButton, !held);
#if NUVRO_DEVELOPMENT_TOOLS
    // The testers' buttons stay hidden once the reward panel has been opened.
    if (held)
        for (const Ref<Sprite2DToolkit::UIItemComponent>& button : {seedSwitchButton, newMissionButton, addHourButton, addMinuteButton, addSecondButton})
            Show(button, false);
#endif
}

#if NUVRO_DEVELOPMENT_TOOLS
// The testers' buttons are attached here and detached in OnDestroy, not in Listen, so their
// handlers stay in place when the pooled object is disabled between showings.
void DailyMissionPopup::Start()
{
    if (seedSwitchButton != nullptr)
        seedSwitchLabel = seedSwitchButton->GetComponentInChildren<Sprite2DToolkit::TextMeshComponent>();
    ShowSeedSwitch();
    HookDebugButtons(true);
}

void DailyMissionPopup::OnDestroy()
{
    HookDebugButtons(false);
}

// A button's position in the list is also its index in m_DebugClicks, which needs a slot for each
// entry. Attaching and detaching go through the same list, so a handle is matched with its own
// button again.
void DailyMissionPopup::HookDebugButtons(bool hook)
{
    const Ref<DailyMissionPopup> self(this);
    const struct
    {
        const Ref<Sprite2DToolkit::UIItemComponent>& button;
        void (DailyMissionPopup::*handler)();
    } buttons[] = {{seedSwitchButton, &DailyMissionPopup::ToggleSeed},
                   {newMissionButton, &DailyMissionPopup::NewMission},
                   {addHourButton, &DailyMissionPopup::AddHour},
                   {addMinuteButton, &DailyMissionPopup::AddMinute},
                   {addSecondButton, &DailyMissionPopup::AddSecond}};
    for (size_t i = 0; i < std::size(buttons); ++i)
    {
        if (buttons[i].button == nullptr)
            continue;
        int& handle = m_DebugClicks[i];
        if (handle >= 0)
            buttons[i].button->Item().OnClick.Remove(handle);
        // Copied so that the click handler holds the method pointer itself; the list is local to
        // this call and is gone by the time a click arrives.
        const auto handler = buttons[i].handler;
        handle = hook ? buttons[i].button->Item().OnClick.Add([self, handler] { (self.Get()->*handler)(); }) : -1;
    }
}

void DailyMissionPopup::ShowSeedSwitch()
{
    SetLabel(seedSwitchLabel, DailyMissionManager::get_debugRandomSeed() ? kTickSeedText : kDateSeedText);
}

void DailyMissionPopup::ToggleSeed()
{
    DailyMissionManager::set_debugRandomSeed(!DailyMissionManager::get_debugRandomSeed());
    ShowSeedSwitch();
}

void DailyMissionPopup::NewMission()
{
    if (const Ref<DailyMissionManager> manager = DailyMissionManager::Instance(); manager != nullptr)
        manager->ForceNewDailyMission();
    // The manager's Changed event may already have caused a refresh. Another one just redraws and
    // restarts the countdown, and it also covers the case without a manager.
    Refresh();
}

// The offset grows by the span as two readings of the local clock give it.
void DailyMissionPopup::ShiftClock(int64_t ticks)
{
    const int64_t before = System::DateTime::Now().Ticks();
    const int64_t after = System::DateTime::Now().Ticks() + ticks;
    // Shifts add up: pressing the minute button twice moves the offset by about 1,200,000,000
    // ticks, plus the little time that passes between the paired readings.
    DailyMissionManager::set_debugTimeOffset(DailyMissionManager::get_debugTimeOffset() + (after - before));
    UpdateCountdown();
}

// A tick is 100 nanoseconds, so 36,000,000,000 ticks are 3600 seconds. The minute and second steps
// below use the same unit: 600,000,000 ticks are 60 seconds and 10,000,000 are one.
void DailyMissionPopup::AddHour()
{
    ShiftClock(INT64_C(36000000000));
}

void DailyMissionPopup::AddMinute()
{
    ShiftClock(INT64_C(600000000));
}

void DailyMissionPopup::AddSecond()
{
    ShiftClock(INT64_C(10000000));
}
#endif

// The badge depends on two things, missions being started and the daily mission changing, so both
// events lead to RefreshBadge. The direct call at the end catches up on changes made while the
// button was disabled.
void DailyMissionButton::OnEnable()
{
    PlayerData::Instance()->add_MissionStarted(PlayerData::MissionStartedHandler(this, &DailyMissionButton::OnMissionStarted));
    if (Ref<DailyMissionManager> manager = DailyMissionManager::Instance(); manager != nullptr)
        manager->add_Changed(DailyMissionManager::ChangedHandler(this, &DailyMissionButton::RefreshBadge));
    RefreshBadge();
}

// Mirrors OnEnable; without it a disabled button would still be called, and each new enabling
// would add its handlers again.
void DailyMissionButton::OnDisable()
{
    PlayerData::Instance()->remove_MissionStarted(PlayerData::MissionStartedHandler(this, &DailyMissionButton::OnMissionStarted));
    if (Ref<DailyMissionManager> manager = DailyMissionManager::Instance(); manager != nullptr)
        manager->remove_Changed(DailyMissionManager::ChangedHandler(this, &DailyMissionButton::RefreshBadge));
}

// The arguments are ignored, because the badge asks the manager afresh whichever mission was
// started.
void DailyMissionButton::OnMissionStarted(int32_t, bool)
{
    RefreshBadge();
}

void DailyMissionButton::RefreshBadge()
{
    if (badge != nullptr)
        badge->SetActive(DailyMissionManager::HasNewDailyMission());
}

// Stops the avatar's walk first, so the walk ends even when no pop-up follows. During a title
// transition or an active dialogue nothing is opened.
void DailyMissionButton::Open()
{
    const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    if (context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    const Game::FrontEnd::ITitleTransitionManager* titles = Game::FrontEnd::ITitleTransitionManager::Instance();
    if ((titles != nullptr && titles->IsTransitioning()) || Game::Core::ISceneFlowState::Current().IsDialogueActive())
        return;
    Ref<DailyMissionPopup> popup = Game::Core::ObjectPool::Spawn<DailyMissionPopup>(System::String::New(DailyMissionPopup::kPrefabPath), DailyMissionPopup::kPlace);
    if (popup == nullptr)
        return;
    if (Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current(); hub != nullptr)
        popup->transform()->SetParent(hub->transform(), false);
    // Set after the parent is assigned, because a local position is relative to the parent.
    popup->transform()->set_localPosition(DailyMissionPopup::kPlace);
    popup->Open();
}
// Reports the running coroutine to the runtime, since m_Countdown is not among the fields
// registered below. The cast treats the member as a plain object pointer slot, so its layout has
// to stay that of a single pointer.
void DailyMissionPopup::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&static_cast<DailyMissionPopup*>(object)->m_Countdown));
}
} // namespace Game::Missions::Daily

// The quoted names are the ones the runtime knows; the member pointers tie them to the C++ fields.
// A rename on one side does not carry over to the other.
NUVRO_SCRIPT_CLASS(Game::Missions::Daily::DailyPopupStyle, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyPopupStyle")
{
    using Game::Missions::Daily::DailyPopupStyle;
    c.Field("captionColour", &DailyPopupStyle::captionColour);
    c.Field("textColour", &DailyPopupStyle::textColour);
    c.Field("outlineColour", &DailyPopupStyle::outlineColour);
    c.Field("ribbonColourA", &DailyPopupStyle::ribbonColourA);
    c.Field("ribbonColourB", &DailyPopupStyle::ribbonColourB);
    c.Field("kindColour", &DailyPopupStyle::kindColour);
    c.Field("starColour", &DailyPopupStyle::starColour);
    c.Method("ctor", &DailyPopupStyle::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::DailyMissionPopup, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "DailyMissionPopup")
{
    using Game::Missions::Daily::DailyMissionPopup;
    c.Field("frameSprite", &DailyMissionPopup::frameSprite);
    c.Field("kindSprite", &DailyMissionPopup::kindSprite);
    c.Field("decorSpriteA", &DailyMissionPopup::decorSpriteA);
    c.Field("decorSpriteB", &DailyMissionPopup::decorSpriteB);
    c.Field("sideSprite", &DailyMissionPopup::sideSprite);
    c.Field("backSprite", &DailyMissionPopup::backSprite);
    c.Field("panelSpriteA", &DailyMissionPopup::panelSpriteA);
    c.Field("panelSpriteB", &DailyMissionPopup::panelSpriteB);
    c.Field("panelSpriteC", &DailyMissionPopup::panelSpriteC);
    c.Field("ribbonSpriteA", &DailyMissionPopup::ribbonSpriteA);
    c.Field("ribbonSpriteB", &DailyMissionPopup::ribbonSpriteB);
    c.Field("headerLabel", &DailyMissionPopup::headerLabel);
    c.Field("titleLabel", &DailyMissionPopup::titleLabel);
    c.Field("descriptionLabel", &DailyMissionPopup::descriptionLabel);
    c.Field("rewardLabel", &DailyMissionPopup::rewardLabel);
    c.Field("rewardCaption", &DailyMissionPopup::rewardCaption);
    c.Field("timeCaption", &DailyMissionPopup::timeCaption);
    c.Field("finishedMarker", &DailyMissionPopup::finishedMarker);
    c.Field("countdownLabel", &DailyMissionPopup::countdownLabel);
    c.Field("acceptButton", &DailyMissionPopup::acceptButton);
    c.Field("closeButton", &DailyMissionPopup::closeButton);
    c.Field("rewardPanelButton", &DailyMissionPopup::rewardPanelButton);
    c.Field("starA", &DailyMissionPopup::starA);
    c.Field("starB", &DailyMissionPopup::starB);
    c.Field("starC", &DailyMissionPopup::starC);
    c.Field("styles", &DailyMissionPopup::styles);
    c.Field("openClip", &DailyMissionPopup::openClip);
    // Marked as not serialized because Refresh fetches the mission from the manager at run time.
    c.Field("mission", &DailyMissionPopup::mission, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Traverse(&DailyMissionPopup::Traverse);
    c.Method("ctor", &DailyMissionPopup::ctor);
    c.Method("OnEnable", &DailyMissionPopup::OnEnable);
    c.Method("OnDisable", &DailyMissionPopup::OnDisable);
#if NUVRO_DEVELOPMENT_TOOLS
    // These entries sit under the same switch as the testers' methods above, which do not exist in
    // a build without the development tools.
    c.Field("seedSwitchButton", &DailyMissionPopup::seedSwitchButton);
    c.Field("newMissionButton", &DailyMissionPopup::newMissionButton);
    c.Field("addHourButton", &DailyMissionPopup::addHourButton);
    c.Field("addMinuteButton", &DailyMissionPopup::addMinuteButton);
    c.Field("addSecondButton", &DailyMissionPopup::addSecondButton);
    c.Field("seedSwitchLabel", &DailyMissionPopup::seedSwitchLabel, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Start", &DailyMissionPopup::Start);
    c.Method("OnDestroy", &DailyMissionPopup::OnDestroy);
    c.Method("ToggleSeed", &DailyMissionPopup::ToggleSeed);
    c.Method("NewMission", &DailyMissionPopup::NewMission);
    c.Method("AddHour", &DailyMissionPopup::AddHour);
    c.Method("AddMinute", &DailyMissionPopup::AddMinute);
    c.Method("AddSecond", &DailyMissionPopup::AddSecond);
#endif
    c.Method("Open", &DailyMissionPopup::Open);
    c.Method("Refresh", &DailyMissionPopup::Refresh);
    c.Method("UpdateCountdown", &DailyMissionPopup::UpdateCountdown);
    c.Method("Countdown", &DailyMissionPopup::Countdown);
    c.Method("Accept", &DailyMissionPopup::Accept);
    c.Method("Close", &DailyMissionPopup::Close);
    c.Method("OpenRewardPanel", &DailyMissionPopup::OpenRewardPanel);
    c.Method("OnRewardPanelClosed", &DailyMissionPopup::OnRewardPanelClosed);
    c.Method("get_Mission", &DailyMissionPopup::get_Mission);
}

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::DailyMissionButton, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "DailyMissionButton")
{
    using Game::Missions::Daily::DailyMissionButton;
    c.Field("badge", &DailyMissionButton::badge);
    c.Method("OnEnable", &DailyMissionButton::OnEnable);
    c.Method("OnDisable", &DailyMissionButton::OnDisable);
    c.Method("Open", &DailyMissionButton::Open);
    c.Method("RefreshBadge", &DailyMissionButton::RefreshBadge);
    c.Method("OnMissionStarted", &DailyMissionButton::OnMissionStarted);
}
