// The start of a battle: the set-up turned into both teams, the arena, the warmed pool,
// the two starting figures with their cameras, side two's player, the gauges and the side
// widgets; an online battle then waits for both players' synchronised objects. The intro
// follows.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/OpeningStatus.h"
#include "Game/Battle/SidePlayer.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Game/Tower/TowerRun.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// The arena drawn at random once the player owns this key; before, this arena.
constexpr int32_t kArenaUnlockKey = 4;
constexpr int32_t kFirstArena = 4;
// The serial numbers of the default teams' figures made from the scene's definitions.
constexpr int32_t kFirstDefaultUid = 1;
constexpr int32_t kSecondDefaultUid = 101;
// The scene's test floor that means "no tower battle".
constexpr int32_t kNoTestTowerFloor = 10;

// The prefab paths to warm, in the order they were first met, with their copy counts.
using PreloadTable = std::vector<std::pair<std::string, int32_t>>;

void CountPrefab(PreloadTable& table, const Ref<System::String>& path)
{
    const std::string key = System::String::Utf8Of(path);
    for (auto& [known, count] : table)
        if (known == key)
        {
            ++count;
            return;
        }
    table.emplace_back(key, 1);
}

// A path the table holds already keeps its count; a new one comes in with one copy.
void AddPrefabOnce(PreloadTable& table, const Ref<System::String>& path)
{
    const std::string key = System::String::Utf8Of(path);
    if (key.empty())
        return;
    for (const auto& known : table)
        if (known.first == key)
            return;
    table.emplace_back(key, 1);
}

// The models of the definition's variants, which a figure may change into during the
// battle, each warmed once for the side.
void AddVariantModels(PreloadTable& table, const FigureStats& record, bool firstSide)
{
    if (record.Definition == nullptr || record.Definition->Variants == nullptr)
        return;
    for (const Ref<Game::Figures::FigureVariant>& variant : *record.Definition->Variants.Get())
        if (variant != nullptr)
            AddPrefabOnce(table, variant->ModelPathForSide(firstSide ? 0 : 1));
}

// The tower's floor a test floor number names, counted as the tower run counts its
// floors (the number of cleared floors less one), or none outside the tower.
Ref<Game::Tower::TowerFloor> TowerFloorNumbered(int32_t floor)
{
    const Ref<Game::Tower::TowerDefinition>& tower = Game::Tower::TowerRun::CurrentTower();
    if (tower == nullptr)
        return nullptr;
    const int32_t index = tower->FloorCount() - floor - 2;
    if (index < 0 || index >= tower->FloorCount())
        return nullptr;
    return (*tower->Floors.Get())[index];
}

int32_t SizeOf(const BattleManager::TeamList& team)
{
    return team != nullptr ? team->Count() : 0;
}

void SetObjectActive(const Ref<NuvroEngine::Component>& component, bool active)
{
    if (component != nullptr)
        component->gameObject()->SetActive(active);
}
} // namespace

Ref<System::String> BattleManager::FigurePrefabPath(const Ref<FigureStats>& record, bool firstSide)
{
    if (record == nullptr || record->Definition == nullptr)
        return nullptr;
    // A worn variant brings its own models for both sides.
    if (record->Variant() != nullptr)
        return record->Variant()->ModelPathForSide(firstSide ? 0 : 1);
    Ref<System::String> path = record->BattlePrefabName();
    if (!firstSide && record->Definition->AltBattlePrefabName != nullptr && record->Definition->AltBattlePrefabName->Length() > 0)
        path = record->Definition->AltBattlePrefabName;
    return path;
}

std::string BattleManager::PoolNameOfPath(const Ref<System::String>& path)
{
    std::string name = System::String::Utf8Of(path);
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos)
        name = name.substr(0, dot);
    return name;
}

void BattleManager::GiveCameraToFigure(const Ref<BattleCamera>& camera, const Ref<BattleFigure>& figure)
{
    if (camera == nullptr || camera->m_Animator == nullptr || figure == nullptr)
        return;
    camera->m_Animator->set_runtimeAnimatorController(NuvroEngine::AsCast<NuvroEngine::RuntimeAnimatorController>(figure->m_CameraController.Get()));
    camera->m_Animator->set_avatar(NuvroEngine::AsCast<NuvroEngine::Avatar>(figure->m_CameraAvatar.Get()));
}

void BattleManager::ApplyStoredSkin(const Ref<BattleFigure>& figure)
{
    if (figure == nullptr || figure->Stats() == nullptr)
        return;
    const int32_t paint = figure->Stats()->ValueB();
    if (paint > 0)
        figure->ApplySkin(paint);
}

BattleManager::TeamList BattleManager::DefaultTeamOf(const TeamList& team, const DefinitionList& definitions, int32_t firstUid)
{
    if (SizeOf(team) > 0 || definitions == nullptr || definitions->Count() == 0)
        return team;
    TeamList made = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureStats>>>();
    for (const Ref<Game::Figures::FigureDefinition>& definition : *definitions.Get())
        if (definition != nullptr)
            made->Add(ScriptRuntime::New<FigureStats>(firstUid + made->Count(), definition));
    return made;
}

ScriptRuntime::IEnumerator BattleManager::Start()
{
    // The battle scene opened as the process's first scene (as when it is run on its own):
    // the scene's test values make the set-up.
    if (NuvroEngine::Time::frameCount() == 1)
    {
        m_DirectStart = true;
        Ref<BattleSetup> direct = ScriptRuntime::New<BattleSetup>(0);
        direct->m_Mode = m_TestMode;
        direct->m_FirstAccessory = m_TestFirstAccessory;
        direct->m_SecondAccessory = m_TestSecondAccessory;
        if (m_TestTowerFloor != kNoTestTowerFloor)
        {
            direct->m_Kind = 2;
            Game::Tower::TowerBattleContext::SetRunning(true);
            Game::Tower::TowerBattleContext::SetDirectorEnabled(true);
            Game::Tower::TowerBattleContext::SetFloor(m_TestTowerFloor);
            // The floor's entry comes from the tower that is set, when there is one and
            // it has that floor.
            if (Ref<Game::Tower::TowerFloor> entry = TowerFloorNumbered(m_TestTowerFloor))
            {
                Game::Tower::TowerFloor::SetCurrent(entry);
                Game::Tower::TowerBattleContext::SetCurrentEntryKind(entry->Type);
                Game::Tower::TowerBattleContext::SetCurrentStep(Game::Tower::TowerBattleContext::kFirstStep);
            }
        }
        SetCurrentSetup(direct);
    }
    m_KeepTimeScale = false;
    SetLastResult(nullptr);

    while (!Game::FrontEnd::SceneLoader::SceneReady())
        co_yield nullptr;

    m_FirstTeam = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureStats>>>();
    m_SecondTeam = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureStats>>>();
    m_AppearanceCounts.clear();
    m_AbilityUseCounts.clear();

    PlaceArena();

    Ref<BattleSetup> setup = CurrentSetup();
    if (setup != nullptr && setup->m_Kind >= 0 && setup->m_Kind <= 5 && m_PauseMenu != nullptr)
        m_PauseMenu->add_QuitRequested(BattleEvent<>::Handler(this, &BattleManager::OnQuitRequested));

    // A set-up's team list that holds nobody counts as none given: a new set-up starts with
    // an empty opponent list, and the scene's defaults then fight.
    TeamList firstSource = setup != nullptr ? setup->m_FirstTeam : nullptr;
    if (SizeOf(firstSource) == 0)
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        const TeamList& current = player->get_CurrentTeam();
        if (current != nullptr && current->Count() > 0)
            firstSource = current;
        else
            firstSource = m_DefaultFirstTeam = DefaultTeamOf(m_DefaultFirstTeam, m_DefaultFirstFigures, kFirstDefaultUid);
    }
    TeamList secondSource = setup != nullptr ? setup->m_SecondTeam : nullptr;
    if (SizeOf(secondSource) == 0)
        secondSource = m_DefaultSecondTeam = DefaultTeamOf(m_DefaultSecondTeam, m_DefaultSecondFigures, kSecondDefaultUid);

    const int32_t kind = setup != nullptr ? setup->m_Kind : 0;
    BattleTuning* tuning = BattleTuning::Installed();
    const bool oneHealthOpponents = tuning != nullptr && tuning->OneHealthOpponents();
    PreloadTable preload;
    const int32_t firstSize = SizeOf(firstSource);
    const int32_t secondSize = SizeOf(secondSource);
    for (int32_t j = 0; j < std::max(firstSize, secondSize); ++j)
    {
        if (j < firstSize)
        {
            Ref<FigureStats> record = (*firstSource.Get())[j];
            m_FirstTeam->Add(record);
            // A tower battle's health carries over from the floors before, with the
            // tower's bonus on top.
            if (kind == 1)
                record->SetHealth(record->Health() + BattleSetup::HealthBonusFor(record));
            else
                record->SetHealth(record->MaxHealth());
            // Side one's battle values start anew (side two's are left as they come).
            record->SetChargeLevel(0);
            record->SetSpeedFactor(1.0f);
            record->set_DamageMultiplier(1.0f);
            CountPrefab(preload, FigurePrefabPath(record, true));
            AddVariantModels(preload, *record.Get(), true);
            record->add_Changed(FigureStats::ChangedHandler(this, &BattleManager::OnFirstTeamRecordChanged));
        }
        if (j < secondSize)
        {
            Ref<FigureStats> record = (*secondSource.Get())[j];
            m_SecondTeam->Add(record);
            record->SetHealth(oneHealthOpponents ? 1 : record->MaxHealth());
            CountPrefab(preload, FigurePrefabPath(record, false));
            AddVariantModels(preload, *record.Get(), false);
        }
    }
    // A side without a figure cannot fight: the start ends here, naming the side.
    if (m_FirstTeam->Count() == 0 || m_SecondTeam->Count() == 0)
    {
        NuvroEngine::Debug::LogError(System::String::New(m_FirstTeam->Count() == 0 ? kEmptyFirstTeamText : kEmptySecondTeamText));
        co_return;
    }

    TraitsEnterBattle();

    if (setup != nullptr && setup->m_StartStatusDuration > 0 && m_FirstActions != nullptr)
        if (Ref<Game::Abilities::StatusEffect> opening = OpeningStatus::Make(m_FirstActions, setup->m_StartStatusDuration))
            Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(m_FirstActions, opening);

    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    for (const auto& [path, count] : preload)
        pool->CreatePoolFromPath(System::String::New(path), count);

    m_FirstFigure = SpawnStartingFigure(m_FirstTeam, true);
    m_SecondFigure = SpawnStartingFigure(m_SecondTeam, false);
    GiveCameraToFigure(m_SecondCamera, m_SecondFigure);

    if (m_FirstActions->m_Markers != nullptr)
        for (const ActionManager::Marker& marker : *m_FirstActions->m_Markers.Get())
            if (marker != nullptr)
                marker->add_LongPressed(Game::Abilities::AbilityBar::TappedHandler(this, &BattleManager::OpenAbilityInfo));

    SidePlayer::AddTo(*m_SecondActions->gameObject().Get(), setup != nullptr ? setup->m_Mode : 0);

    for (const Ref<NuvroEngine::Component>& hidden : {Ref<NuvroEngine::Component>(m_FirstActions), Ref<NuvroEngine::Component>(m_SecondActions),
                                                      Ref<NuvroEngine::Component>(m_FirstRoster), Ref<NuvroEngine::Component>(m_SecondRoster)})
        SetObjectActive(hidden, false);

    m_FirstGauge->Setup(setup != nullptr ? setup->m_FirstAccessory : -1, true);
    m_SecondGauge->Setup(setup != nullptr ? setup->m_SecondAccessory : -1, false);
    m_FirstGauge->add_LongPressed(BattleEvent<>::Handler(this, &BattleManager::OpenAccessoryInfo));
    for (const Ref<AccessoryGauge>& gauge : {m_FirstGauge, m_SecondGauge})
        if (const Ref<AccessoryEffectRunner>& effect = gauge->Effect(); effect != nullptr)
        {
            effect->add_Started(AccessoryEffectRunner::SideEvent::Handler(this, &BattleManager::OnAccessoryStarted));
            effect->add_Cue(AccessoryEffectRunner::SideEvent::Handler(this, &BattleManager::OnAccessoryCue));
        }

    m_AbilityObserver = ScriptRuntime::New<Game::Abilities::AbilityObserver>(Ref<ScriptRuntime::Object>(this));

    const bool sessionBattle = setup != nullptr && setup->IsSessionBattle();
    if (m_OpponentNameLabel != nullptr)
    {
        m_OpponentNameLabel->gameObject()->SetActive(sessionBattle);
        m_OpponentNameLabel->set_color(NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
    SetObjectActive(m_SessionWidgetA, kind == 3 || kind == 5);
    SetObjectActive(m_SessionWidgetB, kind == 3 || kind == 5);

    if (sessionBattle)
    {
        if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
        {
            session->OnlineBattleInProgress = true;
            session->InProgressBattleKind = kind;
        }
        // A session battle starts from a freshly written profile record.
        Game::Figures::PlayerData::Instance()->Save();
    }

    if (setup != nullptr && setup->m_Mode == SidePlayer::kRemoteMode)
    {
        Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
        if (connection != nullptr)
        {
            connection->SendStartNotice(1);
            m_LocalSync = connection->GetSharedState();
            m_OpponentSync = connection->OpponentState();
        }
        // Without either synchronised object there is no one to fight: the battle treats
        // it as the connection lost.
        if (connection == nullptr || m_LocalSync == nullptr || m_OpponentSync == nullptr)
        {
            OnConnectionLost();
            co_return;
        }
        TokenSpawner::Instance()->add_TokenTaken(BattleEvent<>::Handler(this, &BattleManager::SignalPeer));
        if (m_OpponentNameLabel != nullptr)
            m_OpponentNameLabel->set_text(m_OpponentSync->OwnerName());
        connection->PlayerLeft.Add(Game::Online::OnlineConnectionManager::PlayerHandler(this, &BattleManager::OnOpponentLeft));
        connection->ConnectionLost.Add(BattleEvent<>::Handler(this, &BattleManager::OnConnectionLost));
        while (!m_LocalSync->IsReady() || !m_OpponentSync->IsReady())
            co_yield nullptr;
        StartCoroutine(IntroSequence());
        co_return;
    }

    if (m_OpponentNameLabel != nullptr)
        m_OpponentNameLabel->set_text(kind == 4 && setup->m_OpponentName != nullptr ? setup->m_OpponentName : System::String::Empty());
    StartCoroutine(IntroSequence());
}

void BattleManager::TraitsEnterBattle()
{
    for (const auto& [team, side] : {std::pair{m_FirstTeam, m_FirstActions}, std::pair{m_SecondTeam, m_SecondActions}})
        if (team != nullptr && side != nullptr)
            for (const Ref<FigureStats>& record : *team.Get())
                if (record != nullptr && record->GetHeldItemEffects() != nullptr && record->GetHeldItemEffects()->Traits != nullptr)
                    record->GetHeldItemEffects()->Traits->EnterBattle(*this, *side.Get());
}

void BattleManager::TraitsLeaveBattle()
{
    for (const TeamList& team : {m_FirstTeam, m_SecondTeam})
        if (team != nullptr)
            for (const Ref<FigureStats>& record : *team.Get())
                if (record != nullptr && record->GetHeldItemEffects() != nullptr && record->GetHeldItemEffects()->Traits != nullptr)
                    record->GetHeldItemEffects()->Traits->LeaveBattle();
}

void BattleManager::PlaceArena()
{
    BattleTuning* tuning = BattleTuning::Installed();
    Ref<ArenaCatalog> catalog = tuning != nullptr ? tuning->Arenas() : nullptr;
    if (catalog == nullptr || catalog->Arenas() == nullptr || catalog->Arenas()->Count() == 0)
        return;
    Ref<BattleSetup> setup = CurrentSetup();
    if (m_ArenaOverride >= 0)
        m_Arena = catalog->FindById(m_ArenaOverride);
    else if (setup != nullptr && setup->m_ArenaId >= 0)
        m_Arena = catalog->FindById(setup->m_ArenaId);
    if (m_Arena == nullptr)
        m_Arena = Game::Figures::PlayerData::Instance()->HasOwned(kArenaUnlockKey) ? catalog->RandomArena() : catalog->FindById(kFirstArena);
    if (m_Arena == nullptr)
        return;
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(m_Arena->PrefabPath());
    if (prefab == nullptr)
        return;
    Ref<NuvroEngine::GameObject> stage = NuvroEngine::CastTo<NuvroEngine::GameObject>(
        NuvroEngine::Object::Instantiate(prefab.Get(), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, NuvroEngine::Quaternion::identity()).Get());
    // Loaded additively, the battle scene need not be the active one the copy lands in.
    const NuvroEngine::SceneManagement::Scene battleScene =
        NuvroEngine::SceneManagement::SceneManager::GetSceneByName(System::String::New(kBattleSceneName));
    if (battleScene.name() != nullptr)
        NuvroEngine::SceneManagement::SceneManager::MoveGameObjectToScene(stage, battleScene);
}

Ref<BattleFigure> BattleManager::SpawnStartingFigure(const TeamList& team, bool firstSide)
{
    Ref<FigureStats> record = (*team.Get())[0];
    Ref<BattleFigure> figure = Game::Core::ObjectPool::SpawnByName<BattleFigure>(
        System::String::New(PoolNameOfPath(FigurePrefabPath(record, firstSide))), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    figure->SetStats(record);
    record->add_FigureDefeated(FigureStats::FigureHandler(this, &BattleManager::OnFigureDefeated));
    figure->transform()->set_localScale(firstSide ? NuvroEngine::Vector3{1.0f, 1.0f, 1.0f} : NuvroEngine::Vector3{1.0f, 1.0f, -1.0f});
    ApplyStoredSkin(figure);
    const Ref<BattleCamera>& camera = firstSide ? m_FirstCamera : m_SecondCamera;
    if (camera != nullptr)
    {
        camera->set_Stats(record);
        // The rig stands where the figure's framing puts it, at once.
        if (camera->m_Rig != nullptr)
        {
            camera->m_Rig->set_localPosition(camera->FramedPosition());
            camera->m_Rig->set_localRotation(NuvroEngine::Quaternion::Euler(camera->FramedRotation()));
        }
    }
    return figure;
}
} // namespace Game::Battle
