/*
 * Keeps a row of pooled pickups in step with the map's clock and the save data. Enabling, or the
 * delayed start, adds handlers to the map's event hub; these set IsDay and call Refresh, which
 * hides the row, leaves it alone or passes on to SpawnOrShow. That step first clears collected
 * marks from an earlier day, then fills Items on its first run and only switches the same objects
 * on and off afterwards. A pickup's Index ties it to its save key, and Subscribed keeps the two
 * enabling paths from adding the handlers twice.
 */
#include "Game/Collection/PickupSpawner.h"

#include <algorithm>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
using Game::Figures::SaveSystem;
using Game::Map::GameEvents;
using ScriptRuntime::Ref;

// A chance of 1 means no draw at all. Items has to exist from the start, because the loops read
// its count without a null check.
void PickupSpawner::ctor()
{
    Number = -1;
    Count = 1;
    Spacing = 0.2f;
    Chance = 1.0f;
    Items = ScriptRuntime::New<PickupList>();
}

// The id "HarbourCoins" gives "Harbou", and a shorter one such as "Pier" is used whole. The length
// is counted in UTF-8 bytes. Spawners whose ids begin with the same six share their saved state.
std::string PickupSpawner::SaveKeyPrefix() const
{
    const std::string id = System::String::Utf8Of(Id);
    return id.substr(0, std::min(kPrefixLength, id.size()));
}

std::string PickupSpawner::CollectedKey(int32_t index) const
{
    return SaveKeyPrefix() + kKeySeparator + std::to_string(index);
}

std::string PickupSpawner::DayKey() const
{
    return SaveKeyPrefix() + kDayKeySuffix;
}

void PickupSpawner::MarkCollected(int32_t index)
{
    SaveSystem::SetInt(CollectedKey(index), 1);
}

bool PickupSpawner::IsCollected(int32_t index) const
{
    return SaveSystem::GetIntOrDefault(CollectedKey(index), 0) == 1;
}

// With day 3 saved, a call on day 3 changes nothing, while one on day 4 saves 4 and clears the
// marks. A missing day reads as 0, so the first call on day 1 or later resets too.
void PickupSpawner::ResetForNewDay()
{
    Ref<GameEvents> hub = GameEvents::Current();
    if (Game::Map::GameContext::Instance() == nullptr || NoDailyReset || hub == nullptr)
        return;
    const int32_t last = SaveSystem::GetIntOrDefault(DayKey(), 0);
    const int32_t day = hub->get_DayNumber();
    if (last >= day)
        return;
    SaveSystem::SetInt(DayKey(), day);
    for (int32_t i = 0; i < Count; ++i)
        SaveSystem::DeleteKey(CollectedKey(i));
    // The flag in memory must go along with the saved key, since SpawnOrShow keeps a pickup hidden
    // if either is set.
    for (int32_t i = 0; i < Items->Count(); ++i)
        (*Items)[i]->Used = false;
}

void PickupSpawner::SpawnOrShow()
{
    // Must run before the collected keys are read below, or a new day would still hide yesterday's
    // pickups.
    ResetForNewDay();
    if (Items->Count() == 0)
    {
        NuvroEngine::Vector3 position = transform()->position();
        const char* path = Kind == 0 ? kFirstPickupPath : kSecondPickupPath;
        for (int32_t i = 0; i < Count; ++i)
        {
            Ref<CurrencyPickup> pickup = Game::Core::ObjectPool::Spawn<CurrencyPickup>(System::String::New(path), position);
            // A failed spawn leaves no gap in the row but does use up its index. If all of them
            // fail, Items stays empty and the next call tries again.
            if (pickup == nullptr)
                continue;
            pickup->Used = false;
            pickup->Spawner = Ref<PickupSpawner>(this);
            // This is the loop number, not the position in Items, so it names the right save key
            // even after a failed spawn.
            pickup->Index = i;
            pickup->transform()->SetParent(transform(), true);
            pickup->transform()->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
            position = position + transform()->forward() * Spacing;
            Items->Add(pickup);
            // A collected pickup is still created and listed, so a new day can show it without
            // spawning again.
            if (IsCollected(i))
                pickup->gameObject()->SetActive(false);
        }
        return;
    }
    for (int32_t i = 0; i < Items->Count(); ++i)
    {
        const Ref<CurrencyPickup>& pickup = (*Items)[i];
        pickup->gameObject()->SetActive(!pickup->Used && !IsCollected(pickup->Index));
    }
}

// Leaves Used and the saved marks alone, so SpawnOrShow can later bring back just the pickups not
// collected.
void PickupSpawner::HideAll()
{
    for (int32_t i = 0; i < Items->Count(); ++i)
        (*Items)[i]->gameObject()->SetActive(false);
}

void PickupSpawner::Refresh()
{
    // The record is asked for only where a conversation manager exists; elsewhere the row goes
    // straight to the mode check.
    if (Game::Story::ConversationManager::Instance() != nullptr)
    {
        Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
        if (data == nullptr || !data->HasOwned(kShownAfterRecord))
        {
            HideAll();
            return;
        }
    }
    // Mode 2 is night only and mode 1 day only; any other value allows both.
    const bool allowed = Mode == 2 ? !IsDay : Mode == 1 ? IsDay : true;
    if (allowed && gameObject()->activeInHierarchy())
    {
        if (Chance < 1.0f)
        {
            // A failed draw keeps the pickups as they are.
            if (Chance <= 0.0f || NuvroEngine::Random::value() >= Chance)
                return;
        }
        SpawnOrShow();
        return;
    }
    HideAll();
}

void PickupSpawner::OnDayStarted()
{
    IsDay = true;
    Refresh();
}

void PickupSpawner::OnNightStarted()
{
    IsDay = false;
    Refresh();
}

void PickupSpawner::Subscribe()
{
    Ref<GameEvents> hub = GameEvents::Current();
    if (hub == nullptr)
        return;
    hub->add_ScreenEvent(GameEvents::Handler(Ref<PickupSpawner>(this), &PickupSpawner::OnDayStarted));
    hub->add_StateEvent(GameEvents::Handler(Ref<PickupSpawner>(this), &PickupSpawner::OnNightStarted));
    // The events report changes only, so the current time of day is read once here.
    IsDay = hub->IsDay();
}

void PickupSpawner::Unsubscribe()
{
    Ref<GameEvents> hub = GameEvents::Current();
    if (hub == nullptr)
        return;
    hub->remove_ScreenEvent(GameEvents::Handler(Ref<PickupSpawner>(this), &PickupSpawner::OnDayStarted));
    hub->remove_StateEvent(GameEvents::Handler(Ref<PickupSpawner>(this), &PickupSpawner::OnNightStarted));
}

void PickupSpawner::OnEnable()
{
    if (Subscribed || !NuvroEngine::Application::isPlaying() || Game::Map::GameContext::Instance() == nullptr)
        return;
    Subscribe();
    Subscribed = true;
    Refresh();
}

// Covers a spawner that was enabled before the scene context existed and so could not subscribe
// then.
ScriptRuntime::IEnumerator PickupSpawner::Start()
{
    if (!NuvroEngine::Application::isPlaying())
        co_return;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The enable may have subscribed already: each handler is added once, so that a day
    // change refreshes (and draws its chance) once.
    if (!Subscribed && Game::Map::GameContext::Instance() != nullptr)
        Subscribe();
    Subscribed = true;
    Refresh();
}

void PickupSpawner::OnDisable()
{
    if (!Subscribed || !NuvroEngine::Application::isPlaying() || GameEvents::Current() == nullptr)
        return;
    Unsubscribe();
    Subscribed = false;
}

void PickupSpawner::OnDestroy()
{
    if (NuvroEngine::Application::isPlaying())
        Unsubscribe();
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::PickupSpawner, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "PickupSpawner")
{
    using Game::Collection::PickupSpawner;
    c.Field("Id", &PickupSpawner::Id);
    c.Field("Number", &PickupSpawner::Number);
    c.Field("Kind", &PickupSpawner::Kind);
    c.Field("Count", &PickupSpawner::Count);
    c.Field("Spacing", &PickupSpawner::Spacing);
    c.Field("Chance", &PickupSpawner::Chance);
    c.Field("Mode", &PickupSpawner::Mode);
    c.Field("NoDailyReset", &PickupSpawner::NoDailyReset);
    c.Field("IsDay", &PickupSpawner::IsDay);
    c.Field("Items", &PickupSpawner::Items);
    c.Field("Subscribed", &PickupSpawner::Subscribed);
    c.Method("ctor", &PickupSpawner::ctor);
    c.Method("OnEnable", &PickupSpawner::OnEnable);
    c.Method("Start", &PickupSpawner::Start);
    c.Method("OnDisable", &PickupSpawner::OnDisable);
    c.Method("OnDestroy", &PickupSpawner::OnDestroy);
    c.Method("Refresh", &PickupSpawner::Refresh);
    c.Method("SpawnOrShow", &PickupSpawner::SpawnOrShow);
    c.Method("HideAll", &PickupSpawner::HideAll);
    c.Method("ResetForNewDay", &PickupSpawner::ResetForNewDay);
    c.Method("MarkCollected", &PickupSpawner::MarkCollected);
    c.Method("IsCollected", &PickupSpawner::IsCollected);
    c.Method("OnDayStarted", &PickupSpawner::OnDayStarted);
    c.Method("OnNightStarted", &PickupSpawner::OnNightStarted);
}
