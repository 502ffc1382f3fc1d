/*
 * Rolls what a hit drops, takes the pickups out of the object pool and lists the ones that are
 * out. SpawnDrops draws the chances and then spawns the bonus, the coins and the extras in that
 * order, calling the matching event after a part that succeeds. A pickup leaves the pool inactive,
 * is reset and set up, and only then is activated and added to the list. Register and Unregister
 * let other code change the same list, and AllClear reads it. One live spawner is shared through
 * Instance, which makes it when needed.
 */
#include "Game/Battle/DropSpawner.h"

#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/CoinPickup.h"
#include "Game/Battle/HudTouch.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/LiveInstance.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Filled only while empty, by Awake or Instance, so the first spawner keeps the place until
// OnDestroy or ResetStatics gives it up.
NuvroEngine::LiveInstance<DropSpawner> s_DropSpawnerInstance;

// Finds the class by its name at run time, so this library needs no link to the one that defines
// it. While the library or the class is not loaded the answer is false, and AllClear then goes by
// the coins alone.
bool HasComponentOfClass(NuvroEngine::GameObject& pickup, const char* className)
{
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("Game.Battle.dll");
    ScriptRuntime::Class* watched = image != nullptr ? ScriptRuntime::FindClass(image, "Game.Battle", className) : nullptr;
    if (watched == nullptr)
        return false;
    return pickup.GetComponent(Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(watched)))) != nullptr;
}
} // namespace

// A live spawner is returned as it stands; the settings are read only on the path that makes a new
// one.
Ref<DropSpawner> DropSpawner::Instance()
{
    if (DropSpawner* live = s_DropSpawnerInstance.Get())
        return Ref<DropSpawner>(live);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
    Ref<DropSpawner> added = host->AddComponent<DropSpawner>();
    // Awake may already have taken the place while the component was added; this fills it only if
    // it is still empty.
    if (s_DropSpawnerInstance.Get() == nullptr && added.Get() != nullptr)
        s_DropSpawnerInstance.Set(added.Get());
    Ref<DropSpawner> spawner = Existing();
    if (spawner != nullptr)
        spawner->InitFromSettings();
    return spawner;
}

// Unlike Instance it makes nothing, and gives null when no spawner is live.
Ref<DropSpawner> DropSpawner::Existing()
{
    DropSpawner* live = s_DropSpawnerInstance.Get();
    return live != nullptr ? Ref<DropSpawner>(live) : nullptr;
}

// Empties the shared place only; the spawner object and its list are left alone.
void DropSpawner::ResetStatics()
{
    s_DropSpawnerInstance.Clear();
}

// Starting values: InitFromSettings replaces the three chances and Start replaces MaxExtras. The
// chance bonuses start at 0 and so change nothing. The list has to exist before the first spawn,
// Register or AllClear, which use it directly.
void DropSpawner::ctor()
{
    Pickups = ScriptRuntime::New<PickupList>();
    MaxCoins = 4;
    MaxExtras = 2;
    m_BonusChance = 0.4f;
    m_CoinChance = 0.8f;
    m_ExtraChance = 0.8f;
    m_CoinChanceBonus = 0.0f;
    m_BonusChanceBonus = 0.0f;
    m_ExtraChanceBonus = 0.0f;
    ExtraMisses = 0;
}

void DropSpawner::Awake()
{
    if (s_DropSpawnerInstance.Get() == nullptr)
        s_DropSpawnerInstance.Set(this);
}

// A roll made before Start still works with the constructor's limit of 2.
void DropSpawner::Start()
{
    MaxExtras = BattleTuning::Current().MaxExtraDrops();
}

void DropSpawner::OnDestroy()
{
    // Passes itself along, because Awake lets a second spawner exist that does not hold the place.
    s_DropSpawnerInstance.Forget(this);
}

// Goes through the setters, so a setting outside 0 to 1 is clamped: 1.3 is stored as 1. The chance
// bonuses are not touched.
void DropSpawner::InitFromSettings()
{
    BattleTuning& tuning = BattleTuning::Current();
    set_BonusChance(tuning.BonusDropChance());
    set_CoinChance(tuning.CoinDropChance());
    set_ExtraChance(tuning.ExtraDropChance());
}

// Clamps the base chance only. The bonus is added at the roll without a clamp, so 0.8 with a bonus
// of 0.3 makes 1.1, which every roll stays under.
void DropSpawner::set_BonusChance(float value)
{
    m_BonusChance = NuvroEngine::Mathf::Clamp01(value);
}

void DropSpawner::set_CoinChance(float value)
{
    m_CoinChance = NuvroEngine::Mathf::Clamp01(value);
}

void DropSpawner::set_ExtraChance(float value)
{
    m_ExtraChance = NuvroEngine::Mathf::Clamp01(value);
}

void DropSpawner::SpawnDrops(bool allowBonus, float x, float y, float z)
{
    const Vector3 at{x, y, z};
    // All three rolls are drawn up front, even when no bonus is allowed, so allowBonus does not
    // shift which random number goes to the coins or the extras.
    const float bonusRoll = NuvroEngine::Random::value();
    const float coinRoll = NuvroEngine::Random::value();
    const float extraRoll = NuvroEngine::Random::value();
    const bool extraHit = extraRoll < m_ExtraChance + m_ExtraChanceBonus;
    // Counted here but judged after the coins. From 0, the first two misses make 1 and 2 and end
    // the roll without extras; the third makes 3, which passes the check and starts the count
    // again. A hit at 2 leaves it at 2, so the next miss is enough.
    if (!extraHit)
        ++ExtraMisses;

    const bool bonus = allowBonus && bonusRoll < m_BonusChance + m_BonusChanceBonus;
    if (bonus)
    {
        SpawnBonus(true, at.x, at.y + 50.0f, at.z);
        m_BonusSpawned.Invoke();
    }
    // A bonus takes the place of one coin and one extra.
    const int32_t taken = bonus ? 1 : 0;

    // With MaxCoins at 4 a draw gives 1 to 4, or 0 to 3 after a bonus. As each pass draws anew,
    // draws of 3 and then 1 give a single coin: 0 is below 3, but 1 is not below 1.
    if (coinRoll < m_CoinChance + m_CoinChanceBonus)
    {
        // The count is drawn again before every coin, as the roll has always done.
        for (int32_t i = 0; i < NuvroEngine::Random::Range(1, MaxCoins + 1) - taken; ++i)
        {
            // The coins land 30 to 50 left of the hit, in a column going down. For a hit at (100,
            // 200, 0) the first is at y 250 and z 0, the second at y 200 and z 5.
            const float offset = NuvroEngine::Random::Range(-10.0f, 10.0f) - 40.0f;
            SpawnCoin(at.x + offset, at.y + 50.0f - 50.0f * static_cast<float>(i), at.z + 5.0f * static_cast<float>(i));
        }
        // Reports that the roll succeeded, not a number of coins: after a bonus a draw of 1 leaves
        // none, and the listeners are still called.
        m_CoinsSpawned.Invoke();
    }

    // Three misses in a row guarantee the extras; a hit in between does not reset the
    // count, only the guarantee does.
    if (ExtraMisses > 2)
        ExtraMisses = 0;
    else if (!extraHit)
        return;
    // Counted like the coins: with MaxExtras at 2 that is 1 or 2 extras, or 0 or 1 after a bonus.
    // They spread a little wider, 24 to 55 left of the hit.
    for (int32_t i = 0; i < NuvroEngine::Random::Range(1, MaxExtras + 1) - taken; ++i)
    {
        const float offset = NuvroEngine::Random::Range(-15.0f, 16.0f) - 40.0f;
        SpawnAccessoryPickup(true, at.x + offset, at.y + 50.0f - 50.0f * static_cast<float>(i), at.z + 5.0f * static_cast<float>(i));
    }
    m_ExtrasSpawned.Invoke();
}

// The depth is left unnamed because the bonus sits at kPickupDepth whatever is passed. The first
// side's bonus gets direction -1, the other side's 1.
void DropSpawner::SpawnBonus(bool firstSide, float x, float y, float)
{
    SpawnBonusAt(firstSide, firstSide ? -1 : 1, x, y);
}

void DropSpawner::SpawnBonusAt(bool firstSide, int32_t direction, float x, float y)
{
    // Done before the pool is asked, so the key is added whether or not a pickup comes out.
    if (firstSide)
        Game::Figures::PlayerData::Instance()->AddUnlock(kBonusSeenKey);
    if (m_BonusTexts.path == nullptr)
        m_BonusTexts.path = System::String::New(kBonusPickupPath);
    // Spawned inactive, so that the bonus is set up before it comes out.
    GameObjectRef spawned = Game::Core::ObjectPool::Spawn(m_BonusTexts.path, Vector3{x, y, kPickupDepth}, false);
    if (spawned == nullptr)
    {
        if (m_BonusTexts.warning == nullptr)
            m_BonusTexts.warning = System::String::New(std::string(kNoPickupText) + kBonusPickupPath);
        NuvroEngine::Debug::LogWarning(m_BonusTexts.warning);
        return;
    }
    if (Ref<BattlePickup> bonus = spawned->GetComponent<BattlePickup>())
    {
        bonus->Collected = false;
        // Reset comes before Setup, so that clearing the last use cannot undo the new side and
        // direction.
        bonus->Reset();
        bonus->Setup(firstSide, direction);
        spawned->SetActive(true);
    }
    else
        TokenSpawner::Instance()->StartDropToken(spawned, firstSide, direction);
    // Both kinds are listed here, as AllClear looks for the bonus token in this list. Activating a
    // token is left to StartDropToken.
    Pickups->Add(spawned);
}

// Keeps the z it is given, unlike the bonus, so the roll's steps of 5 in depth survive. When the
// pool has none, SpawnFromPool has already logged it.
void DropSpawner::SpawnCoin(float x, float y, float z)
{
    Ref<BattlePickup> coin = SpawnFromPool(m_CoinTexts, kCoinPickupPath, Vector3{x, y, z});
    if (coin == nullptr)
        return;
    // Out of the pool it would stay hidden and listed for good: it comes out as it is, with
    // its touch area in the HUD's world.
    TakeHudCamera(coin->gameObject());
    coin->gameObject()->SetActive(true);
    Pickups->Add(coin->gameObject());
}

// The gauge is checked before the pool is asked, so a side without an accessory takes out no
// pickup that would have to go back. Without a battle there is no gauge either, and the same line
// is logged.
void DropSpawner::SpawnAccessoryPickup(bool firstSide, float x, float y, float z)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    Ref<AccessoryGauge> gauge = battle == nullptr ? nullptr : (firstSide ? battle->m_FirstGauge : battle->m_SecondGauge);
    // A side has an accessory when its gauge holds one.
    if (gauge == nullptr || gauge->Item() == nullptr)
    {
        if (m_NoAccessoryText == nullptr)
            m_NoAccessoryText = System::String::New(kNoAccessoryText);
        NuvroEngine::Debug::Log(m_NoAccessoryText);
        return;
    }
    Ref<BattlePickup> extra = SpawnFromPool(m_ExtraTexts, kExtraPickupPath, Vector3{x, y, z});
    if (extra == nullptr)
        return;
    extra->Launch(firstSide);
    extra->gameObject()->SetActive(true);
    Pickups->Add(extra->gameObject());
}

Ref<BattlePickup> DropSpawner::SpawnLaunched(Ref<System::String> path, bool firstSide, Vector3 position)
{
    // A missing path asks the pool for the empty one.
    if (path == nullptr)
        path = System::String::Empty();
    // The path is copied rather than moved, since the warning below still needs it. That warning
    // is built on each failure because the path is the caller's and may differ every time.
    Ref<BattlePickup> pickup = TakeFromPool(path, position);
    if (pickup == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New(std::string(kNoPickupText) + path->ToUtf8()));
        return nullptr;
    }
    pickup->Launch(firstSide);
    pickup->gameObject()->SetActive(true);
    Pickups->Add(pickup->gameObject());
    return pickup;
}

// The texts must belong to this one path: the strings made on the first call are used for all
// later ones, whatever path is passed then.
Ref<BattlePickup> DropSpawner::SpawnFromPool(PathTexts& texts, const char* path, Vector3 position)
{
    if (texts.path == nullptr)
        texts.path = System::String::New(path);
    Ref<BattlePickup> pickup = TakeFromPool(texts.path, position);
    if (pickup == nullptr)
    {
        // Nothing else of the roll changes: the spawn is left out.
        if (texts.warning == nullptr)
            texts.warning = System::String::New(std::string(kNoPickupText) + path);
        NuvroEngine::Debug::LogWarning(texts.warning);
    }
    return pickup;
}

// The common first step of the BattlePickup spawns. It neither activates nor lists the pickup; the
// caller does both after its own setup.
Ref<BattlePickup> DropSpawner::TakeFromPool(Ref<System::String> path, Vector3 position)
{
    // Spawned inactive, so that the pickup is set up before its fly-out starts.
    Ref<BattlePickup> pickup = Game::Core::ObjectPool::Spawn<BattlePickup>(std::move(path), position, false);
    if (pickup == nullptr)
        return nullptr;
    pickup->Collected = false;
    pickup->Reset();
    return pickup;
}

// For pickups spawned elsewhere; the spawner's own spawns add to the list without this event.
// Nothing checks for duplicates, so a pickup registered twice is listed twice and needs two
// Unregister calls.
void DropSpawner::Register(GameObjectRef pickup)
{
    if (pickup == nullptr)
        return;
    Pickups->Add(pickup);
    m_PickupRegistered.Invoke(pickup);
}

// The only place in this class where an entry leaves the list. A pickup that is not listed changes
// nothing.
void DropSpawner::Unregister(GameObjectRef pickup)
{
    if (pickup == nullptr)
        return;
    Pickups->Remove(pickup);
}

// Goes by the list and not by whether a pickup is active, so a collected coin counts until it is
// unregistered. Null entries are skipped, and a pickup with neither component, however many are
// out, does not hold the battle back.
bool DropSpawner::AllClear() const
{
    for (const GameObjectRef& pickup : *Pickups.Get())
        if (pickup != nullptr && (pickup->GetComponent<CoinPickup>() != nullptr || HasComponentOfClass(*pickup.Get(), kBonusTokenClass)))
            return false;
    return true;
}
} // namespace Game::Battle

namespace
{
// Shows the runtime the references that are not registered as fields below: the event handlers and
// the kept strings. Pickups is a field and needs no visit here. A new reference member has to be
// added in one of the two places, or its object could be collected while still in use.
void TraverseDropSpawner(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* spawner = static_cast<Game::Battle::DropSpawner*>(object);
    spawner->m_ExtrasSpawned.VisitReferences(visitor);
    spawner->m_CoinsSpawned.VisitReferences(visitor);
    spawner->m_BonusSpawned.VisitReferences(visitor);
    spawner->m_PickupRegistered.VisitReferences(visitor);
    visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&spawner->m_NoAccessoryText));
    for (Game::Battle::DropSpawner::PathTexts* texts : {&spawner->m_BonusTexts, &spawner->m_CoinTexts, &spawner->m_ExtraTexts})
    {
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&texts->path));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&texts->warning));
    }
}
} // namespace

// The names in quotes are what scripts see and may differ from the C++ ones: m_CoinChance is
// CoinChance there. Renaming a member must leave its string as it is.
NUVRO_SCRIPT_CLASS(Game::Battle::DropSpawner, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "DropSpawner")
{
    using Game::Battle::DropSpawner;
    c.Traverse(&TraverseDropSpawner);
    c.Field("Pickups", &DropSpawner::Pickups);
    c.Field("MaxCoins", &DropSpawner::MaxCoins);
    c.Field("MaxExtras", &DropSpawner::MaxExtras);
    c.Field("BonusChance", &DropSpawner::m_BonusChance);
    c.Field("CoinChance", &DropSpawner::m_CoinChance);
    c.Field("ExtraChance", &DropSpawner::m_ExtraChance);
    c.Field("CoinChanceBonus", &DropSpawner::m_CoinChanceBonus);
    c.Field("BonusChanceBonus", &DropSpawner::m_BonusChanceBonus);
    c.Field("ExtraChanceBonus", &DropSpawner::m_ExtraChanceBonus);
    c.Field("ExtraMisses", &DropSpawner::ExtraMisses);
    c.Method("ctor", &DropSpawner::ctor);
    c.Method("Awake", &DropSpawner::Awake);
    c.Method("Start", &DropSpawner::Start);
    c.Method("OnDestroy", &DropSpawner::OnDestroy);
    c.Method("InitFromSettings", &DropSpawner::InitFromSettings);
    c.Method("SpawnDrops", &DropSpawner::SpawnDrops);
    c.Method("SpawnBonus", &DropSpawner::SpawnBonus);
    c.Method("SpawnBonusAt", &DropSpawner::SpawnBonusAt);
    c.Method("SpawnCoin", &DropSpawner::SpawnCoin);
    c.Method("SpawnAccessoryPickup", &DropSpawner::SpawnAccessoryPickup);
    c.Method("Register", &DropSpawner::Register);
    c.Method("Unregister", &DropSpawner::Unregister);
    c.Method("AllClear", &DropSpawner::AllClear);
    // Registered as get_ and set_ pairs, the form of script property accessors. The setters clamp,
    // while a direct write to the field of the same name does not.
    c.Method("get_BonusChance", &DropSpawner::BonusChance);
    c.Method("set_BonusChance", &DropSpawner::set_BonusChance);
    c.Method("get_CoinChance", &DropSpawner::CoinChance);
    c.Method("set_CoinChance", &DropSpawner::set_CoinChance);
    c.Method("get_ExtraChance", &DropSpawner::ExtraChance);
    c.Method("set_ExtraChance", &DropSpawner::set_ExtraChance);
}
