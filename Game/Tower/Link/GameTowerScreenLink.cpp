/*
 * Carries out the tower screen's requests against the rest of the game, and registers one shared
 * instance of itself during static initialisation. For a battle, HandOverBattle turns the tower's
 * values and opponent specs into a battle set-up, leaves it with the preparation screen and raises
 * the tower-battle flag; LoadBattleScene then opens that screen. Leaving for the return scene or
 * the online lobby clears the flag before the load. The link has no fields: state lives in the
 * player data, the battle prize, the sound player and the other services it reaches. Most queries
 * answer with an empty value, zero or false when the service or entry behind them is absent.
 */
#include "Game/Tower/Link/GameTowerScreenLink.h"

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/FigureRecords.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PrizeCatalog.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Tower/Screen/TowerScreen.h"
#include "Game/Tower/TowerScreenEntry.h"

namespace Game::Tower
{
using ScriptRuntime::Ref;

namespace
{
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// Null and empty both count as no text. The null test comes first, so Length is not reached
// without an object.
bool HasText(const Ref<System::String>& text)
{
    return text != nullptr && text->Length() > 0;
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// The team figure in the slot, or none for a slot the team does not have.
Ref<FigureInstance> TeamMember(int32_t slot)
{
    if (!PlayerData::HasInstance())
        return nullptr;
    // The slot is checked against the live team on each call, since the team can change between
    // calls. With two figures, slots 0 and 1 pass while -1 and 2 give none, so the health methods
    // need no range check of their own.
    const Ref<PlayerData::FigureList>& team = PlayerData::Instance()->get_Team();
    if (team == nullptr || slot < 0 || slot >= team->Count())
        return nullptr;
    return (*team.Get())[slot];
}

// Gives none without a figure catalog, so callers test a single result for a missing catalog and
// for whatever GetFigure cannot supply.
Ref<Game::Figures::FigureDefinition> Definition(int32_t figureId)
{
    Ref<Game::Core::FigureCatalog> catalog = Game::Core::AssetRegistry::Instance()->FigureCatalog();
    return catalog != nullptr ? catalog->GetFigure(figureId) : nullptr;
}

// A figure of the opponent team as the tower floor's opponent entry gives it: its
// definition and level, the chosen abilities, the progression entries it has unlocked, the
// stats and the item it holds. The entry's four base stats are the first four stat types;
// its fifth value (StatE) is the last.
Ref<FigureInstance> OpponentFigure(int32_t index, const OpponentFigureSpec& spec)
{
    // The figure is described by a preset first because the instance is constructed from it;
    // everything the spec contributes has to be in the preset before the last line.
    Ref<Game::Figures::FigurePreset> preset = ScriptRuntime::New<Game::Figures::FigurePreset>();
    preset->DefinitionId = spec.FigureId;
    preset->Level = spec.Level;
    if (spec.AbilityIds != nullptr)
        for (int32_t id : *spec.AbilityIds.Get())
            preset->AbilityIds->Add(id);
    if (spec.NodeIds != nullptr)
        for (int32_t id : *spec.NodeIds.Get())
            preset->UpgradeIds->Add(id);
    // Has to follow the ability loop: the count is taken from the filled list, so each ability the
    // spec names counts as unlocked. Three ids give a count of 3.
    preset->UnlockedAbilityCount = preset->AbilityIds->Count();
    // Both bounds matter below. The preset's array decides how many stats can be written, and a
    // spec with a short or absent BaseStats fills the rest of the base range with 0. For example,
    // base stats {30, 7} leave types 2 and 3 at 0.
    const int32_t statCount = preset->Stats->Length();
    for (int32_t type = 0; type < OpponentFigureSpec::kBaseStatCount && type < statCount; ++type)
        (*preset->Stats.Get())[type] = spec.BaseStats != nullptr && type < spec.BaseStats->Length() ? (*spec.BaseStats.Get())[type] : 0;
    // Runs only when there is a stat type beyond the base ones, so StatE cannot overwrite a base
    // stat. If the preset had six types, the loop would fill 0 to 3, StatE would go to 5, and 4
    // would keep the preset's own value.
    if (OpponentFigureSpec::kBaseStatCount < statCount)
        (*preset->Stats.Get())[statCount - 1] = spec.StatE;
    preset->HeldItemId = spec.ItemId;
    // The index becomes the figure's Uid, so it has to be distinct within one opponent team.
    return ScriptRuntime::New<FigureInstance>(index, preset);
}

// Raised by the match session without an argument: the accepted invitation is its
// selected one.
void OnSessionInviteAccepted()
{
    // Screen and session are looked up when the event fires, not when the watch began, so an
    // invitation arriving after either has gone is ignored.
    Ref<Screen::TowerScreen> screen = Screen::TowerScreen::Instance();
    Game::Online::MatchSession* session = Game::Online::MatchSession::Current();
    if (screen != nullptr && session != nullptr)
        screen->OnInviteAccepted(session->SelectedInvite);
}
} // namespace

// Shapes the battle from the tower's values without touching shared state; HandOverBattle does the
// publishing. A null opponent list gives a set-up with an empty second team.
Ref<Game::Battle::BattleSetup> GameTowerScreenLink::BuildSetup(const TowerBattleSetup& tower, const Ref<TowerFloor::OpponentList>& opponents)
{
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(tower.kind);
    setup->m_LauncherValue = tower.towerValueA;
    setup->m_OpponentDisplayName = Text(tower.opponentName);
    // The opponent's key, which the defeated opponents record, is its plain name.
    setup->m_OpponentName = Text(tower.opponentPlainName);
    setup->m_TextB = Text(tower.opponentPortrait);
    setup->m_OpponentText = Text(tower.opponentText);
    // This is the profile's number, not the opponent id by which OpponentProfile searches. The two
    // differ: an entry may have number 8 and opponent id 101.
    setup->m_OpponentId = tower.opponentProfileId;
    setup->m_ValueA = tower.valueA;
    setup->m_ValueB = tower.valueB;
    // The battle plays its own music unless the floor names a text of its own.
    if (!tower.text.empty() && tower.text != TowerBattleSetup::kDefaultText)
        setup->m_DefaultMusic = Text(tower.text);
    setup->m_Mode = tower.opponentMode;
    setup->m_SecondAccessory = tower.opponentItemId;
    setup->m_StartStatusDuration = tower.bonusStatus;
    // Null entries are skipped, but the index still counts them. A list of A, null, B gives
    // figures with Uid 0 and 2 at team positions 0 and 1, so Uid and position agree only when the
    // list has no gaps.
    if (opponents != nullptr)
        for (int32_t index = 0; index < opponents->Count(); ++index)
            if (const Ref<OpponentFigureSpec>& spec = (*opponents.Get())[index]; spec != nullptr)
                setup->m_SecondTeam->Add(OpponentFigure(index, *spec.Get()));
    return setup;
}

// Searches by the entry's alternative number and returns its main number as profileId, which later
// reaches the battle set-up as the opponent's id. The texts are copied into plain strings, so the
// profile does not depend on the configuration staying loaded.
std::optional<TowerOpponentProfile> GameTowerScreenLink::OpponentProfile(int32_t opponentId)
{
    Ref<Game::Core::SharedConfig> config = Game::Core::AssetRegistry::Instance()->SharedConfig();
    if (config == nullptr || config->entries == nullptr)
        return std::nullopt;
    Ref<Game::Core::SharedConfigEntry> entry = config->FindByAltNumber(opponentId);
    if (entry == nullptr)
        return std::nullopt;
    TowerOpponentProfile profile;
    profile.nameKey = Utf8(entry->displayNameKey);
    profile.plainName = Utf8(entry->name);
    profile.portrait = Utf8(entry->textC);
    profile.alternativePortrait = Utf8(entry->textD);
    profile.profileId = entry->number;
    // An opponent's second text, when not empty, is shown in place of the first.
    profile.text = Utf8(HasText(entry->secondaryText) ? entry->secondaryText : entry->primaryText);
    return profile;
}

bool GameTowerScreenLink::IsSceneReady()
{
    return Game::FrontEnd::SceneLoader::SceneReady();
}

// The scene loads in this class go through this virtual method, so a subclass can intercept the
// battle, return and lobby loads by overriding it alone.
void GameTowerScreenLink::LoadScene(const std::string& name, bool showTransition)
{
    Game::FrontEnd::SceneLoader::LoadScene(name, showTransition);
}

// Expects HandOverBattle to have run, because the preparation scene takes its set-up from
// PvpBattleScreen. The tower-battle flag is left as it is, unlike in the two loads that leave the
// tower.
void GameTowerScreenLink::LoadBattleScene()
{
    LoadScene(kPreparationScene, false);
}

// Clears the flag before the load, so battles started from the next scene are not taken for tower
// battles. The destination is the scene name the game context holds at this moment.
void GameTowerScreenLink::LoadReturnScene()
{
    TowerScreen::SetTowerBattle(false);
    LoadScene(Utf8(Game::Map::GameContext::get_Current()), true);
}

// The invitation is stored before the load starts, so it is already in place when the lobby scene
// comes up. Ownership of the reference moves to PendingInvite.
void GameTowerScreenLink::OpenBattleLobby(Ref<ScriptRuntime::Object> invite)
{
    TowerScreen::SetTowerBattle(false);
    Game::Online::PendingInvite::Set(std::move(invite));
    LoadScene(Game::Battle::BattleManager::kLobbyScene, true);
}

// The screen argument is not needed: the handler is a free function that finds the current screen
// itself. Without a session nothing is subscribed.
void GameTowerScreenLink::WatchInvites(Screen::TowerScreen* screen)
{
    (void)screen;
    if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
        session->InviteSelected.Add(&OnSessionInviteAccepted);
}

// Has to name the same function that WatchInvites added, or the subscription would stay. It acts
// on the session current now, so the screen should stop watching while that session is still the
// current one.
void GameTowerScreenLink::UnwatchInvites(Screen::TowerScreen* screen)
{
    (void)screen;
    if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
        session->InviteSelected.Remove(&OnSessionInviteAccepted);
}

void GameTowerScreenLink::PlayMusic()
{
    Game::Core::SoundPlayRequest request;
    request.name = kMusicName;
    // The id, not the resource name, is the handle by which StopMusic finds this sound again.
    // Changing one without the other would leave the looping music running.
    request.id = kMusicId;
    request.group = Game::Core::SoundGroup::MusicGroup;
    request.loop = true;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
        player->Play(request);
}

void GameTowerScreenLink::StopMusic()
{
    StopSound(kMusicId);
}

// A missing sound player reads as silence, so waiting on a sound cannot hang for lack of a player.
bool GameTowerScreenLink::IsSoundPlaying(const std::string& name)
{
    Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance();
    return player != nullptr && player->IsPlaying(name);
}

void GameTowerScreenLink::StopSound(const std::string& name)
{
    if (Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance(); player != nullptr)
        player->Stop(name);
}

int32_t GameTowerScreenLink::TeamSize()
{
    if (!PlayerData::HasInstance())
        return 0;
    const Ref<PlayerData::FigureList>& team = PlayerData::Instance()->get_Team();
    return team != nullptr ? team->Count() : 0;
}

int32_t GameTowerScreenLink::FigureHealth(int32_t slot)
{
    Ref<FigureInstance> figure = TeamMember(slot);
    return figure != nullptr ? figure->Health() : 0;
}

int32_t GameTowerScreenLink::FigureMaxHealth(int32_t slot)
{
    Ref<FigureInstance> figure = TeamMember(slot);
    return figure != nullptr ? figure->MaxHealth() : 0;
}

// Passes the value on unchanged; the figure itself keeps it between 0 and its maximum. A slot
// without a figure is ignored.
void GameTowerScreenLink::SetFigureHealth(int32_t slot, int32_t health)
{
    if (Ref<FigureInstance> figure = TeamMember(slot); figure != nullptr)
        figure->SetHealth(health);
}

// An empty slot, or a figure without a definition, gives the default-constructed answer instead of
// an error.
TowerTeamFigure GameTowerScreenLink::TeamFigure(int32_t slot)
{
    TowerTeamFigure answer;
    Ref<FigureInstance> figure = TeamMember(slot);
    if (figure != nullptr && figure->Definition != nullptr)
        answer.valueA = figure->Definition->ValueA();
    return answer;
}

// Ids the catalog lacks drop out, so the result can be shorter than the request and its positions
// do not match those of the ids. Asking for 41, 99 and 40 with no entry 99 gives two prizes, 41
// and then 40.
std::vector<TowerPrize> GameTowerScreenLink::PrizesByIds(const std::vector<int32_t>& ids)
{
    std::vector<TowerPrize> prizes;
    Ref<Game::Figures::PrizeCatalog> catalog = Game::Core::AssetRegistry::Instance()->PrizeCatalog();
    if (catalog == nullptr)
        return prizes;
    // The draw picks among the entries the catalog has.
    for (const Ref<Game::Figures::PrizeEntry>& entry : catalog->GetByIds(ids))
        if (entry != nullptr)
            prizes.push_back(TowerPrize{entry->Id, entry->Value});
    return prizes;
}

void GameTowerScreenLink::SetBattlePrize(const std::optional<TowerPrize>& prize)
{
    using Game::Figures::BattlePrize;
    // Cleared first so that both outcomes start from a prize that is not the tower's; only the
    // path that finds an entry sets it again.
    BattlePrize::SetIsFromTower(false);
    Ref<Game::Figures::PrizeCatalog> catalog = Game::Core::AssetRegistry::Instance()->PrizeCatalog();
    // Only the id of the given prize is used. Value and asset come from the catalog entry, so the
    // amount handed out follows the catalog even if the caller's copy differs. No prize, no
    // catalog and an unknown id all end in the disarming branch below.
    Ref<Game::Figures::PrizeEntry> entry = prize.has_value() && catalog != nullptr ? catalog->GetById(prize->id) : nullptr;
    if (entry == nullptr)
    {
        BattlePrize::SetIsArmed(false);
        BattlePrize::SetEntry(nullptr);
        return;
    }
    BattlePrize::SetHasPrize(true);
    BattlePrize::SetValue(entry->Value);
    BattlePrize::SetEntry(entry);
    BattlePrize::SetAsset(entry->Asset);
    BattlePrize::SetIsArmed(true);
    BattlePrize::SetIsFromTower(true);
    BattlePrize::SetThirdFlag(true);
}

void GameTowerScreenLink::HandOverBattle(const TowerBattleSetup& setup, const Ref<TowerFloor::OpponentList>& opponents)
{
    // A loss returns to the tower scene, which tells the battle's end which scene it is.
    TowerScreen::SetTowerBattle(true);
    Game::Online::PvpBattleScreen::SetSetup(BuildSetup(setup, opponents));
}

// Without a recorded result the answer is false, so a tower entered before any battle does not
// count as won.
bool GameTowerScreenLink::LastBattleWon()
{
    Ref<Game::Battle::BattleResult> result = Game::Battle::BattleManager::LastResult();
    return result != nullptr && result->Won();
}

// The window is placed and given its localized question before it is activated, so it does not
// appear half set up. The caller keeps the returned object, polls it through PopupResult and gives
// it back through ReleasePopup.
Ref<NuvroEngine::GameObject> GameTowerScreenLink::ShowLeavePopup()
{
    Ref<Game::FrontEnd::PopupWidget> popup =
        Game::Core::ObjectPool::Spawn<Game::FrontEnd::PopupWidget>(Text(kLeavePopupPath), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, false);
    if (popup == nullptr)
        return nullptr;
    Ref<NuvroEngine::GameObject> window = popup->gameObject();
    Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    if (camera != nullptr && camera->Camera() != nullptr)
    {
        window->transform()->SetParent(camera->Camera()->transform(), true);
        // Set after the parent, because a local position is measured from it: the pop-up ends 500
        // units along negative z from the camera's transform. Without a camera it is still shown,
        // at the place where it was spawned.
        window->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kLeavePopupDepth});
    }
    popup->SetMessage(Game::Core::LocalizationService::GetText(Screen::TowerScreen::kLeaveQuestionKey));
    window->SetActive(true);
    return window;
}

// Zero also stands for no pop-up or an object without the widget, so callers should not read it as
// proof that a window is open.
int32_t GameTowerScreenLink::PopupResult(const Ref<NuvroEngine::GameObject>& popup)
{
    Ref<Game::FrontEnd::PopupWidget> widget = popup != nullptr ? popup->GetComponent<Game::FrontEnd::PopupWidget>() : nullptr;
    return widget != nullptr ? widget->get_Result() : 0;
}

void GameTowerScreenLink::ReleasePopup(const Ref<NuvroEngine::GameObject>& popup)
{
    if (popup != nullptr)
        Game::Core::ObjectPool::Release(popup);
}

void GameTowerScreenLink::AddAchievementProgress(const std::string& achievementId)
{
    Game::Missions::AchievementConfig::AddProgress(achievementId, 1, 0.0f);
}

void GameTowerScreenLink::ReportMissionProgress(const std::string& towerId)
{
    if (Ref<Game::Missions::MissionTracker> tracker = Game::Missions::MissionTracker::Instance(); tracker != nullptr)
        tracker->ReportProgress(towerId, 1);
}

// An id without a definition adds nothing and reports nothing, so the caller cannot tell from here
// whether the figure was given.
void GameTowerScreenLink::OwnRewardFigure(int32_t figureId, int32_t level)
{
    if (Ref<Game::Figures::FigureDefinition> definition = Definition(figureId); definition != nullptr)
        PlayerData::Instance()->AddFigureAtLevel(definition, level);
}

// Picks by position, not by id: with seven owned figures it takes index 6. It therefore has to run
// before anything else changes the end of the owned list.
void GameTowerScreenLink::AddLastOwnedToTeam()
{
    const Ref<PlayerData::FigureList>& owned = PlayerData::Instance()->get_Figures();
    if (owned != nullptr && owned->Count() > 0)
        PlayerData::Instance()->AddToTeam((*owned.Get())[owned->Count() - 1]);
}

bool GameTowerScreenLink::IsCollected(int32_t figureId)
{
    return PlayerData::HasInstance() && PlayerData::Instance()->IsDiscovered(figureId);
}

void GameTowerScreenLink::RegisterCollected(int32_t figureId)
{
    PlayerData::Instance()->RegisterDiscovery(figureId);
}

int32_t GameTowerScreenLink::CollectedCount()
{
    if (!PlayerData::HasInstance())
        return 0;
    const Ref<PlayerData::IntList>& ids = PlayerData::Instance()->get_DiscoveredFigureIds();
    return ids != nullptr ? ids->Count() : 0;
}

int32_t GameTowerScreenLink::CollectableCount()
{
    Ref<Game::Core::FigureCatalog> catalog = Game::Core::AssetRegistry::Instance()->FigureCatalog();
    return catalog != nullptr && PlayerData::HasInstance() ? catalog->CountCollectible(*PlayerData::Instance().Get()) : 0;
}

std::string GameTowerScreenLink::FigureDisplayName(int32_t figureId)
{
    Ref<Game::Figures::FigureDefinition> definition = Definition(figureId);
    if (definition == nullptr)
        return std::string();
    // The localized name wins when the definition has a key; otherwise the plain name is shown as
    // it is. An unknown id was answered above with an empty string.
    return HasText(definition->DisplayNameKey) ? Game::Core::LocalizationService::GetText(Utf8(definition->DisplayNameKey)) : Utf8(definition->Name);
}

namespace
{
// Defined before the flag below because statics within one source file are initialised in order,
// so the link is constructed before its address is handed out.
GameTowerScreenLink s_GameTowerScreenLink;
// The comma expression exists to run Install during static initialisation; the flag's own value is
// just true.
const bool s_GameTowerScreenLinkInstalled = (TowerScreenLink::Install(&s_GameTowerScreenLink), true);
} // namespace
} // namespace Game::Tower
