/*
 * Carries out one drop's effect on the battle and then removes itself. Create builds a host
 * object, while StartReplayedDrop adds the component to an object it is given; both go through
 * Init, which starts ApplyRoutine. At the end of the frame that routine calls Apply, plays a sound
 * if Apply returns true, and destroys the object. Apply works out the sides and switches on the
 * type, and the drops that place a status end in PlaceStatus, which asks DropEffects for it. The
 * per-type helpers rely on Apply having checked the battle and the figure.
 */
#include "Game/Battle/Drops/DropReward.h"

#include <cmath>
#include <string>

#include "Game/Abilities/Status/StatusEffectHolders.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BoostPickup.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/Players/RemoteBattlePlayer.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/HealInfo.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

// Indexed by drop type, so the order must follow the case numbers in Apply and the length must
// match the 0 to 9 check in ApplyRoutine.
const char* const DropReward::kTypeSounds[10] = {"DropHeal", "DropBoost", "DropMeter", "DropFreeze", "DropCleanse", "", "", "DropRegen", "DropShatter", "DropLock"};

namespace
{
bool IsOnlineVersusReward()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

// Each link down to the name may be null; the host object is then named with the bare prefix.
std::string DefinitionName(const Ref<BattleFigure>& figure)
{
    if (figure == nullptr || figure->Stats() == nullptr || figure->Stats()->Definition == nullptr || figure->Stats()->Definition->Name == nullptr)
        return "";
    return figure->Stats()->Definition->Name->ToUtf8();
}

Ref<NuvroEngine::Camera> ViewCamera(const Ref<BattleCamera>& camera)
{
    return camera != nullptr ? camera->m_ViewCamera : nullptr;
}

// The peer's drop, replayed on the object the remote player made for it.
void StartReplayedDrop(NuvroEngine::GameObject& drop, int32_t dropType, Ref<BattleFigure> figure, int32_t seed)
{
    // No capsule is passed, so a replayed cleanse skips its two visual effects and replayed
    // batteries start from the figure's m_DropAnchor.
    if (Ref<DropReward> reward = drop.AddComponent<DropReward>())
        reward->Init(dropType, std::move(figure), nullptr, seed);
}

// The comma expression makes the install call run during static initialisation; the constant
// exists only to carry it.
const bool s_ReplayedDropStarterInstalled = (RemoteBattlePlayer::InstallDropStarter(&StartReplayedDrop), true);
} // namespace

Ref<DropReward> DropReward::Create(int32_t type, Ref<BattleFigure> figure, Ref<DropCapsule> capsule, int32_t seed)
{
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectPrefix + DefinitionName(figure)));
    Ref<DropReward> reward = host->AddComponent<DropReward>();
    reward->Init(type, std::move(figure), std::move(capsule), seed);
    return reward;
}

// The fields are filled before the coroutine starts because ApplyRoutine reads them. Missing
// settings are accepted here and logged there.
void DropReward::Init(int32_t dropType, Ref<BattleFigure> dropFigure, Ref<DropCapsule> dropCapsule, int32_t seed)
{
    type = dropType;
    figure = std::move(dropFigure);
    capsule = std::move(dropCapsule);
    settings = DropSettings::Current();
    StartCoroutine(ApplyRoutine(seed));
}

ScriptRuntime::IEnumerator DropReward::ApplyRoutine(int32_t seed)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Taken after the wait, with no further yield before the restore, so no other coroutine can
    // draw from the reseeded generator in between. A seed of -1 means none was given, and outside
    // mode 2 a seed is ignored.
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    const bool seeded = seed != -1 && IsOnlineVersusReward();
    if (seeded)
        NuvroEngine::Random::InitState(seed);
    if (settings == nullptr)
        NuvroEngine::Debug::LogError(System::String::New(kNoSettingsText));
    else if (Apply() && type >= 0 && type < 10 && kTypeSounds[type][0] != '\0')
        if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
        {
            Game::Core::SoundPlayRequest request;
            request.name = kTypeSounds[type];
            player->Play(request);
        }
    // Later draws elsewhere continue from where they stood, whatever number of draws this drop
    // used.
    if (seeded)
        NuvroEngine::Random::set_state(saved);
    // Reached on the failure paths too, so a reward without settings or without a battle does not
    // linger.
    NuvroEngine::Object::Destroy(gameObject().Get());
}

bool DropReward::IsFirstSide() const
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // Compares object identity: a figure that is not the first side's counts as the second side's.
    return battle != nullptr && battle->FirstFigure().Get() == figure.Get();
}

// The result tells ApplyRoutine whether to ask for the type's sound, not whether anything took
// hold: type 8 returns true even if PlaceStatus found no status to apply.
bool DropReward::Apply()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr || figure == nullptr)
        return false;
    const bool first = IsFirstSide();
    const Ref<ActionManager>& own = first ? battle->FirstSideActions() : battle->SecondSideActions();
    const Ref<ActionManager>& opposing = first ? battle->SecondSideActions() : battle->FirstSideActions();
    DropStatusRequest request;
    request.dropType = type;
    switch (type)
    {
    case 0: Heal(); return true;
    case 1: Boost(); return true;
    case 2:
        if (own != nullptr)
            own->SetMeterFraction(own->MeterFraction() + kMeterRaise);
        return true;
    case 3: return Freeze();
    case 4: Cleanse(); return true;
    case 5: Batteries(); return false;
    case 6:
        request.side = own;
        request.count = settings->typeSixCount;
        request.value = settings->typeSixValue;
        PlaceStatus(request, false);
        return false;
    case 7:
    {
        const Ref<Game::Figures::FigureStats>& record = figure->Stats();
        if (record == nullptr)
            return false;
        request.side = own;
        request.record = record;
        request.reference = settings->typeSevenReference;
        // Shares healFraction with Heal but has its own minimum, so changing the fraction alters
        // both drops.
        request.amount = std::max(settings->typeSevenMinimum, static_cast<int32_t>(std::floor(settings->healFraction * static_cast<float>(record->MaxHealth()))));
        request.value = settings->typeSevenValue;
        // The status goes on the record, yet the side must be set as well, since PlaceStatus drops
        // a request without one.
        PlaceStatus(request, true);
        return true;
    }
    case 8:
        request.side = opposing;
        request.value = settings->typeEightValue;
        PlaceStatus(request, false);
        return true;
    case 9:
        request.side = opposing;
        request.value = settings->typeNineValue;
        // Each pass asks for a new status from the same request, so the count is the number of
        // separate statuses placed.
        for (int32_t i = 0; i < settings->typeNineCount; ++i)
            PlaceStatus(request, false);
        return true;
    default: return false;
    }
}

void DropReward::Heal()
{
    const Ref<Game::Figures::FigureStats>& record = figure->Stats();
    if (record == nullptr)
        return;
    // The fraction of maximum health is rounded down, then raised to the minimum. With a fraction
    // of 0.2 and a minimum of 25, a maximum of 200 heals 40, while 100 gives 20 and so heals 25.
    const int32_t amount = std::max(settings->minimumAmount, static_cast<int32_t>(std::floor(settings->healFraction * static_cast<float>(record->MaxHealth()))));
    Ref<Game::AbilityEffects::HealInfo> heal = ScriptRuntime::New<Game::AbilityEffects::HealInfo>();
    heal->ctor(record, record, amount);
    record->Heal(heal);
}

void DropReward::Boost()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    const Ref<ActionManager>& own = IsFirstSide() ? battle->FirstSideActions() : battle->SecondSideActions();
    BoostPickup::BoostFactory factory = BoostPickup::InstalledBoostFactory();
    if (own == nullptr)
        return;
    if (factory == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoBoostText));
        return;
    }
    // The strength follows the battle's average level through the settings' step table: with steps
    // 1 to 2, 10 to 3 and 20 to 5, an average of 10 gives 3.
    const int32_t level = settings->LookupByLevel(battle->AverageLevel()).value;
    if (Ref<Game::Abilities::StatusEffect> boost = factory(own, 1, level, -1.0f))
        Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(own, boost);
}

bool DropReward::Freeze()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    const bool first = IsFirstSide();
    const Ref<Game::Figures::FigureStats>& record = figure->Stats();
    const float resistance = record != nullptr ? DropEffects::Current().StatusResistance(*record.Get()) : 0.0f;
    // The comparison is strict, so a resistance of 0, also used when there is no record, can never
    // resist. A resisted freeze returns false, which skips the sound as well as the status.
    if (NuvroEngine::Random::value() < resistance)
    {
        BattleHitPresenter::Instance()->ShowText(System::String::New(Core::LocalizationService::GetText(kResistedKey, VisualTexts::kBattleTable)), figure, false);
        return false;
    }
    DropStatusRequest request;
    request.dropType = 3;
    request.side = first ? battle->SecondSideActions() : battle->FirstSideActions();
    request.roster = first ? battle->m_SecondRoster : battle->m_FirstRoster;
    request.value = kTypeStatusValue;
    PlaceStatus(request, false);
    return true;
}

// Own effects of polarity 2 are ended before the new status is placed, so that sweep cannot touch
// it. The opposing side and figure then lose their effects of polarity 1.
void DropReward::Cleanse()
{
    using Game::Abilities::StatusHolders::EndEffectsOfPolarity;
    Ref<BattleManager> battle = BattleManager::Instance();
    const bool first = IsFirstSide();
    const Ref<ActionManager>& own = first ? battle->FirstSideActions() : battle->SecondSideActions();
    const Ref<ActionManager>& opposing = first ? battle->SecondSideActions() : battle->FirstSideActions();
    const Ref<BattleFigure>& opposingFigure = first ? battle->SecondFigure() : battle->FirstFigure();
    if (own != nullptr)
        EndEffectsOfPolarity(own->StatusEffects(), 2, true);
    if (figure->Stats() != nullptr)
        EndEffectsOfPolarity(figure->Stats()->Statuses, 2, false);
    DropStatusRequest request;
    request.dropType = 4;
    request.side = own;
    request.value = kTypeStatusValue;
    PlaceStatus(request, false);
    if (opposing != nullptr)
        EndEffectsOfPolarity(opposing->StatusEffects(), 1, true);
    if (opposingFigure != nullptr && opposingFigure->Stats() != nullptr)
        EndEffectsOfPolarity(opposingFigure->Stats()->Statuses, 1, true);

    const Ref<NuvroEngine::Camera> view = ViewCamera(battle->m_FirstCamera);
    // Only the visuals depend on these; the cleanse itself is already complete when this returns.
    if (capsule == nullptr || capsule->typeIcon == nullptr || view == nullptr || battle->m_HudCamera == nullptr)
        return;
    // Goes through screen space because the capsule is seen by the battle camera while the effect
    // is placed in the HUD camera's world.
    const Vector3 screen = view->WorldToScreenPoint(capsule->typeIcon->transform()->position());
    const Vector3 hud = battle->m_HudCamera->ScreenToWorldPoint(screen);
    Game::Core::ObjectPool::Spawn(System::String::New(kFirstCleanseEffectPath), Vector3{hud.x, hud.y, 0.0f});
    if (Ref<NuvroEngine::GameObject> second = Game::Core::ObjectPool::Spawn(System::String::New(kSecondCleanseEffectPath), Vector3{0.0f, 0.0f, 0.0f}))
    {
        second->transform()->SetParent(battle->m_HudCamera->transform(), true);
        // Set after the parent change, because a local position is measured from the current
        // parent.
        second->transform()->set_localPosition(Vector3{0.0f, 0.0f, 50.0f});
    }
}

void DropReward::Batteries()
{
    const int32_t count = settings->batteryCount;
    if (count < 1)
        return;
    Ref<BattleManager> battle = BattleManager::Instance();
    const bool first = IsFirstSide();
    Ref<NuvroEngine::Transform> source = capsule != nullptr ? capsule->transform() : figure->m_DropAnchor;
    const Ref<NuvroEngine::Camera> view = ViewCamera(first ? battle->m_FirstCamera : battle->m_SecondCamera);
    if (source == nullptr || view == nullptr || battle->m_HudCamera == nullptr)
        return;
    const Vector3 hud = battle->m_HudCamera->ScreenToWorldPoint(view->WorldToScreenPoint(source->position()));
    // Centres the row on the source: three batteries start one spacing to its left, four start one
    // and a half.
    const float firstX = hud.x - static_cast<float>(count - 1) * 0.5f * static_cast<float>(kBatterySpacing);
    Ref<TokenSpawner> spawner = TokenSpawner::Instance();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t jitter = NuvroEngine::Random::Range(-50, 50);
        spawner->SpawnBatteryPickup(first, Vector3{firstX + static_cast<float>(kBatterySpacing * i), hud.y + static_cast<float>(jitter), kBatteryDepth});
    }
}

// Takes the request by value. A missing side or a source that makes no status ends it quietly, so
// callers need not check either.
void DropReward::PlaceStatus(DropStatusRequest request, bool onRecord)
{
    if (request.side == nullptr)
        return;
    Ref<Game::Abilities::StatusEffect> status = DropEffects::Current().CreateStatus(request);
    if (status == nullptr)
        return;
    if (onRecord)
        Game::Abilities::StatusEffectManager::Instance()->ApplyToStats(request.record, status);
    else
        Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(request.side, status);
}
} // namespace Game::Battle

// Init is the one method registered; Create and the per-type helpers are not exposed here.
NUVRO_SCRIPT_CLASS(Game::Battle::DropReward, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "DropReward")
{
    using Game::Battle::DropReward;
    c.Field("figure", &DropReward::figure);
    c.Field("type", &DropReward::type);
    c.Field("capsule", &DropReward::capsule);
    c.Field("settings", &DropReward::settings);
    c.Method("Init", &DropReward::Init);
}
