// The side's action meter: its fill over time, the fill operations other code calls, the
// frame time of the action code, and the battery drop that lands on the meter after
// some actions and is collected when the fill reaches it.

#include "Game/Battle/ActionManager.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
namespace
{
// How far above (first side) or below (second side) the drop the battery starts.
constexpr float kBatteryRise = 100.0f;
// The battery's z, put in place of whatever depth the camera conversion yields.
constexpr float kBatteryDepth = -800.0f;
// The drop keeps clear of the second and third markers by this much.
constexpr float kMarkerClearance = 15.0f;
} // namespace

// Levels count from 1, so level 1 reads entry 0. A level outside the table takes its nearest end,
// such as 0 the first entry and 99 the last, which keeps the index valid for any modifier.
float ActionManager::FillSecondsAtLevel(int32_t level)
{
    constexpr int32_t kLevels = static_cast<int32_t>(sizeof(kMeterSpeedTable) / sizeof(kMeterSpeedTable[0]));
    if (level < 1)
        level = 1;
    if (level > kLevels)
        level = kLevels;
    return kMeterSpeedTable[level - 1];
}

// Modifier 1 gives 8.78 seconds and 7 gives 1.46. At 8 the formula gives 0.24 and at 9 a negative
// time, so the floor also keeps FillRate from dividing by zero or running backwards.
float ActionManager::FixedLayoutFillSeconds(int32_t speedModifier)
{
    const float seconds = 10.0f - 1.22f * static_cast<float>(speedModifier);
    return seconds > kShortestFillSeconds ? seconds : kShortestFillSeconds;
}

// Gives bar width per second. Without the fixed layout the figure's base speed is added to the
// modifier; if the figure, its stats or its definition is missing, the modifier alone is the
// level. A width of 100 at a 5 second level gives 20.
float ActionManager::FillRate() const
{
    if (BattleTuning::Current().FixedMeterLayout())
        return kFixedMeterWidth / FixedLayoutFillSeconds(m_SpeedModifier);
    int32_t level = m_SpeedModifier;
    if (m_Figure != nullptr && m_Figure->Stats() != nullptr && m_Figure->Stats()->Definition != nullptr)
        level += m_Figure->Stats()->Definition->BaseSpeed;
    return m_MaxMeter / FillSecondsAtLevel(level);
}

float ActionManager::DeltaTime()
{
    return DeltaTime(BattleManager::CurrentSetupIsOnline());
}

// The synced step is divided by 1000 to match the seconds of Time::deltaTime, which is also used
// online while there is no connection object.
float ActionManager::DeltaTime(bool online)
{
    // Online, both devices step by the shared clock, so that their meters and charges agree.
    if (online)
        if (const Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
            return static_cast<float>(connection->SyncedDeltaTime()) / 1000.0f;
    return NuvroEngine::Time::deltaTime();
}

void ActionManager::Update()
{
    // A running sustain takes the whole frame, so the meter neither fills nor collects the drop.
    if (m_SustainRunning)
    {
        SustainFrame();
        return;
    }
    if (m_IsDisabled || m_IsActing || m_IsSustaining || m_Figure == nullptr || m_IsConsuming || m_MeterBar == nullptr)
        return;
    const float ceiling = m_MaxMeter * m_MeterCap;
    // A bar already at the ceiling is left alone, so listeners are not told the same value on
    // every frame.
    if (m_MeterBar->Value() < ceiling)
    {
        float width = m_MeterBar->Value() + FillRate() * m_FillSpeedMultiplier * DeltaTime();
        if (width >= ceiling)
            width = ceiling;
        m_MeterBar->SetValue(width);
        RaiseMeterChanged();
    }
    if (m_DropPickup == nullptr || !m_DropPickup->gameObject()->activeSelf())
        return;
    ScriptRuntime::Ref<NuvroEngine::Transform> drop = m_DropPickup->transform();
    // The fill is compared in the drop's local x, by reached or passed and not by equal, so a jump
    // over the drop through SetMeterFraction collects it on the next update.
    if (m_MaxMeter * MeterFraction() < drop->localPosition().x)
        return;
    // The drop is hidden before the battery is spawned: an inactive drop ends at the check above,
    // so each drop yields one battery, and TrySpawnDrop may place the next.
    m_DropPickup->gameObject()->SetActive(false);
    NuvroEngine::Vector3 start = drop->position();
    start.y += m_IsFirstSide ? kBatteryRise : -kBatteryRise;
    // The battery starts where the battle camera shows that point, in front of the scene.
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    if (battle != nullptr && battle->m_HudCamera != nullptr)
        start = battle->m_HudCamera->ScreenToWorldPoint(battle->m_HudCamera->WorldToScreenPoint(start));
    TokenSpawner::Instance()->SpawnBatteryPickup(m_IsFirstSide, NuvroEngine::Vector3{start.x, start.y, kBatteryDepth});
}

void ActionManager::set_FillSpeedMultiplier(float value)
{
    if (value == m_FillSpeedMultiplier)
        return;
    m_FillSpeedMultiplier = value < 0.05f ? 0.05f : (value > 2.0f ? 2.0f : value);
}

// The negated comparison also catches a maximum that is not a number. A bar below zero reads as 0.
float ActionManager::MeterFraction() const
{
    if (m_MeterBar == nullptr || !(m_MaxMeter > 0.0f))
        return 0.0f;
    const float fraction = m_MeterBar->Value() / m_MaxMeter;
    return NuvroEngine::Mathf::Clamp01(fraction);
}

// Only the upper end is limited, by the cap, and listeners are told even if the width stays the
// same.
void ActionManager::SetMeterFraction(float fraction)
{
    if (m_MeterBar == nullptr)
        return;
    const float width = m_MaxMeter * fraction;
    const float ceiling = m_MaxMeter * m_MeterCap;
    m_MeterBar->SetValue(width >= ceiling ? ceiling : width);
    RaiseMeterChanged();
}

// A lower cap cuts the bar at once, such as from 204 to 51 at 0.25; a higher one leaves it for
// Update to fill.
void ActionManager::set_MeterCap(float cap)
{
    if (cap == m_MeterCap)
        return;
    m_MeterCap = cap;
    if (m_MeterBar != nullptr && m_MeterBar->Value() > m_MaxMeter * cap)
    {
        m_MeterBar->SetValue(m_MaxMeter * cap);
        RaiseMeterChanged();
    }
}

void ActionManager::TrySpawnDrop(int32_t seed)
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return;
    const ScriptRuntime::Ref<AccessoryGauge>& gauge = m_IsFirstSide ? battle->m_FirstGauge : battle->m_SecondGauge;
    if (gauge == nullptr || gauge->Item() == nullptr)
        return;
    // A seed of -1 draws from the running generator. Any other seeds it for this call, and the
    // saved state goes back at the end so that other draws are not disturbed.
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    if (seed != -1)
        NuvroEngine::Random::InitState(seed);
    ++m_ActionCount;
    BattleTuning& tuning = BattleTuning::Current();
    // The count was raised just before and the comparison is strict, so a minimum of 3 lets the
    // fourth action drop first. The zero chance is ruled out separately because a draw of exactly
    // 0 would pass. The draw comes last and is only made when all else allows a drop.
    if (m_DropPickup != nullptr && tuning.DropMinActions() < m_ActionCount && !m_DropPickup->gameObject()->activeSelf() && tuning.DropChance() > 0.0f &&
        NuvroEngine::Random::value() <= tuning.DropChance())
    {
        m_DropPickup->gameObject()->SetActive(true);
        // From a fill of 51 on a 204 wide meter the range is 71 to 202. Close to a full meter the
        // lower end passes the upper, hence the limit below.
        const float drawn = NuvroEngine::Random::Range(m_MaxMeter * MeterFraction() + 20.0f, m_MaxMeter - 2.0f);
        ScriptRuntime::Ref<NuvroEngine::Transform> drop = m_DropPickup->transform();
        drop->set_localPosition(NuvroEngine::Vector3{drawn < m_MaxMeter ? drawn : m_MaxMeter, 0.0f, 0.0f});
        // Index 0 is skipped, so the first marker never moves the drop. Each push is seen by the
        // next marker's check.
        for (int32_t index = 1; index <= 2 && index < m_Markers->Count(); ++index)
        {
            const ScriptRuntime::Ref<NuvroEngine::Component>& marker = (*m_Markers.Get())[index];
            if (marker == nullptr)
                continue;
            const float markerX = marker->transform()->position().x;
            const float dropX = drop->position().x;
            if (dropX > markerX - kMarkerClearance && dropX < markerX + kMarkerClearance)
            {
                NuvroEngine::Vector3 local = drop->localPosition();
                local.x -= kMarkerClearance;
                drop->set_localPosition(local);
            }
        }
    }
    if (seed != -1)
        NuvroEngine::Random::set_state(saved);
}
} // namespace Game::Battle
