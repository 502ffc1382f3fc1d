/*
 * Places visitor characters on a map from a catalog of appearances and keeps the surrounding
 * scenery in step with the half of the day. StartUp looks up the catalog and the context's shared
 * registry, subscribes to mission and day events, then runs Refresh, which sets the children's
 * visibility and removes this spawner's visitors. Spawn works in two stages: Choose first fills a
 * plan across the spots and slots, and the plan is then turned into new or moved objects. The
 * registry is shared by the spawners of one context, so a visitor can pass from one owner to
 * another, and each spawner removes just the entries it owns. Without a context there is no
 * registry, and spawning and removal do nothing.
 */
#include "Game/Missions/MapHub/VisitorSpawner.h"

#include <algorithm>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Figures::PlayerData;
using Game::Map::GameContext;
using Game::Map::GameEvents;
using ScriptRuntime::Ref;

namespace
{
std::string SpawnerText(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

bool Finished(int32_t missionId)
{
    return PlayerData::Instance()->FindOwned(missionId).Get() != nullptr;
}

bool HasEntry(int32_t missionId)
{
    return PlayerData::Instance()->FindEntry(missionId).Get() != nullptr;
}

// The finished mission's day plus the delay has come.
bool FinishedLongEnough(int32_t missionId, int32_t delayDays, int32_t day)
{
    // An unowned mission gives false whatever the delay. With a finished day of 4 and a delay of
    // 2, the result is true from day 6 on.
    const Ref<CompletedMission> finished = PlayerData::Instance()->FindOwned(missionId);
    return finished.Get() != nullptr && day >= finished->Day + delayDays;
}

// Looks up the dated record under the key object's key. Null means either that the trigger has no
// key object or that no record was found, and callers treat both alike.
Ref<Game::Figures::DatedKey> KeyedRecord(const VisitorTrigger& trigger)
{
    if (trigger.keyObject.Get() == nullptr)
        return nullptr;
    return PlayerData::Instance()->FindDatedKey(SpawnerText(trigger.keyObject->key));
}

// Minus one means no exclusion is set, so the finished missions are not searched at all in that
// case.
bool NotExcluded(const VisitorTrigger& trigger)
{
    return trigger.excludedFinishedId == -1 || !Finished(trigger.excludedFinishedId);
}
} // namespace

// Minus one marks a condition as unused. Zero can't serve for that, because the checks in Choose
// take any id from 0 up as a real one.
void VisitorTrigger::ctor()
{
    requiredFinishedId = -1;
    requiredEntryId = -1;
    excludedFinishedId = -1;
}

void VisitorAppearance::ctor()
{
    appearanceKey = System::String::Empty();
    replaceKey = System::String::Empty();
}

void CharacterEntry::ctor()
{
    appearances = ScriptRuntime::New<AppearanceList>();
    objectName = System::String::Empty();
}

void CharacterCatalog::ctor()
{
    entries = ScriptRuntime::New<EntryList>();
}

// A linear search in list order: with duplicate ids the first entry wins, and null elements are
// passed over. Null means the id is unknown, and Spawn then skips the slot.
Ref<CharacterEntry> CharacterCatalog::FindByEntryId(int32_t entryId) const
{
    if (entries.Get() != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
            if ((*entries)[i].Get() != nullptr && (*entries)[i]->entryId == entryId)
                return (*entries)[i];
    return nullptr;
}

void VisitorCharacter::ctor()
{
    triggers = ScriptRuntime::New<TriggerList>();
    appearanceKey = System::String::Empty();
}

void VisitorSpot::ctor()
{
    slots = ScriptRuntime::New<SlotList>();
}

void VisitorRegistry::ctor()
{
    entries = ScriptRuntime::New<EntryList>();
}

// Finds the registry on the context's object or adds one there on first use, so spawners under the
// same context work on the same entries. Returns null when there is no context.
Ref<VisitorRegistry> VisitorRegistry::OfContext()
{
    const Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr)
        return nullptr;
    Ref<VisitorRegistry> registry = context->GetComponent<VisitorRegistry>();
    return registry != nullptr ? registry : context->gameObject()->AddComponent<VisitorRegistry>();
}

void VisitorSpawner::ctor()
{
    hiddenChildren = ScriptRuntime::New<ObjectList>();
    spots = ScriptRuntime::New<SpotList>();
}

ScriptRuntime::IEnumerator VisitorSpawner::StartUp()
{
    // The yield comes before any lookup, so the context, the registry and the event hub are not
    // sought in the very step that starts the coroutine.
    co_yield nullptr;
    // A catalog already assigned to the field takes precedence over the one at the fixed resource
    // path.
    if (catalog.Get() == nullptr)
        catalog = NuvroEngine::Resources::Load<CharacterCatalog>(System::String::New(kCatalogPath));
    if (GameContext::Instance() != nullptr)
    {
        registry = VisitorRegistry::OfContext();
        firstHalf = GameEvents::FirstHalfOfDay();
    }
    Listen(true);
    // The role is read from the object's own name and must be known before Refresh, which compares
    // it with the half of the day to decide whether the children show.
    inverted = SpawnerText(gameObject()->name()).find(kSpawnerMarker) != std::string::npos;
    Refresh();
}

// Subscribes or unsubscribes as a pair. m_Listening makes repeated calls with the same value
// harmless, so handlers are not added twice and Unsubscribe may run without an earlier
// subscription. A handler added in one branch needs its matching removal in the other.
void VisitorSpawner::Listen(bool listen)
{
    if (listen == m_Listening)
        return;
    m_Listening = listen;
    if (Ref<PlayerData> player = PlayerData::Instance(); player != nullptr)
    {
        if (listen)
        {
            player->add_MissionStarted(PlayerData::MissionStartedHandler(this, &VisitorSpawner::OnMissionStarted));
            // The names are shifted by one step: the player's ready event goes to
            // OnMissionCompleted, and its completed event goes to OnMissionClaimed.
            player->add_MissionReady(PlayerData::MissionReadyHandler(this, &VisitorSpawner::OnMissionCompleted));
            player->add_MissionCompleted(PlayerData::MissionCompletedHandler(this, &VisitorSpawner::OnMissionClaimed));
        }
        else
        {
            player->remove_MissionStarted(PlayerData::MissionStartedHandler(this, &VisitorSpawner::OnMissionStarted));
            player->remove_MissionReady(PlayerData::MissionReadyHandler(this, &VisitorSpawner::OnMissionCompleted));
            player->remove_MissionCompleted(PlayerData::MissionCompletedHandler(this, &VisitorSpawner::OnMissionClaimed));
        }
    }
    // Unsubscribing uses the hub remembered at subscription, not the current one, which may be a
    // different object by then. The cast holds because this method stores nothing but a GameEvents
    // reference in that field.
    Ref<GameEvents> hub = listen ? GameEvents::Current() : Ref<GameEvents>(static_cast<GameEvents*>(m_ListenedHub.Get()));
    if (hub == nullptr || !NuvroEngine::Object::op_Implicit(hub.Get()))
        return;
    if (listen)
    {
        hub->add_ScreenEvent(GameEvents::Handler(this, &VisitorSpawner::OnDayHalfChanged));
        hub->add_StateEvent(GameEvents::Handler(this, &VisitorSpawner::OnDayHalfChanged));
        m_ListenedHub = hub;
    }
    else
    {
        hub->remove_ScreenEvent(GameEvents::Handler(this, &VisitorSpawner::OnDayHalfChanged));
        hub->remove_StateEvent(GameEvents::Handler(this, &VisitorSpawner::OnDayHalfChanged));
        m_ListenedHub = nullptr;
    }
}

void VisitorSpawner::Unsubscribe()
{
    Listen(false);
}

// Handles both hub events. firstHalf is updated before Refresh, which reads it.
void VisitorSpawner::OnDayHalfChanged()
{
    firstHalf = GameEvents::FirstHalfOfDay();
    if (firstHalf)
    {
        const std::string name = SpawnerText(gameObject()->name());
        // The saved string under this object's name moves to the previous-day key. The copy has to
        // come before the clearing below, or the value would be lost. As the object name is the
        // key, spawners with equal names share these strings.
        Game::Figures::SaveSystem::SetString(name + kPreviousDaySuffix, Game::Figures::SaveSystem::GetString(name, std::string()));
        Game::Figures::SaveSystem::SetString(name, std::string());
    }
    Refresh();
}

// Rebuilds the visible state from scratch: children whose name holds the marker are shown, the
// others are hidden and listed in hiddenChildren, and this spawner's visitors are removed. It
// doesn't call Spawn, so no visitors come back from here.
void VisitorSpawner::Refresh()
{
    hiddenChildren->Clear();
    const Ref<NuvroEngine::Transform> own = transform();
    for (int32_t i = 0; i < own->childCount(); ++i)
    {
        const Ref<NuvroEngine::GameObject> child = own->GetChild(i)->gameObject();
        if (SpawnerText(child->name()).find(kChildMarker) != std::string::npos)
            child->SetActive(true);
        else
        {
            hiddenChildren->Add(child);
            child->SetActive(false);
        }
    }
    RemoveVisitors(true);
    // Runs last because it overrides the marker pass above. A normal spawner shows its marked
    // children in the first half and an inverted one in the second: inverted false with firstHalf
    // true differ, so the children stay, while false with false are equal and everything is
    // hidden. Children switched off here are not added to hiddenChildren.
    if (inverted == firstHalf)
        for (int32_t i = 0; i < own->childCount(); ++i)
            own->GetChild(i)->gameObject()->SetActive(false);
}

// Removes this spawner's visitors, either all of them or just those the current spawn pass has not
// marked as kept. Entries are first flagged and taken out of the list in a later loop, so the list
// doesn't change while it is being walked.
void VisitorSpawner::RemoveVisitors(bool removeAll)
{
    if (registry.Get() == nullptr)
        return;
    VisitorRegistry::EntryList& entries = *registry->entries;
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        VisitorRegistryEntry& entry = *entries[i];
        if ((!entry.kept || removeAll) && entry.owner.Get() == this)
        {
            entry.removed = true;
            // The node is released along with the visitor; otherwise it would stay marked as
            // occupied with nobody on it.
            if (entry.node.Get() != nullptr)
                entry.node->SetOccupied(false);
            if (entry.visitorObject != nullptr)
                NuvroEngine::Object::Destroy(entry.visitorObject.Get());
        }
    }
    // The kept mark is valid for one pass only. It is cleared on the entries of other spawners
    // too, so it must not be used to carry state between passes.
    for (int32_t i = 0; i < entries.Count(); ++i)
        entries[i]->kept = false;
    // Going backwards keeps the remaining indexes right: after removing entry 3 of 5, only the
    // already checked entry 4 has shifted. Entries whose object no longer exists are dropped as
    // well, whoever owns them.
    for (int32_t i = entries.Count() - 1; i >= 0; --i)
        if (entries[i]->removed || !NuvroEngine::Object::op_Implicit(entries[i]->visitorObject.Get()))
            entries.RemoveAt(i);
    entries.set_Capacity(entries.Count());
}

// Finds a standing visitor to reuse, whichever spawner owns it. The match is on the identity of
// the catalog entry, not on its id. The everywhere character is never matched, so each of its
// planned records gets an object of its own.
Ref<VisitorRegistryEntry> VisitorSpawner::FindVisitor(const Ref<CharacterEntry>& character) const
{
    if (character.Get() == nullptr || character->characterId == kEverywhereCharacter || registry.Get() == nullptr)
        return nullptr;
    for (int32_t i = 0; i < registry->entries->Count(); ++i)
    {
        const Ref<VisitorRegistryEntry>& entry = (*registry->entries)[i];
        if (!entry->removed && NuvroEngine::Object::op_Implicit(entry->visitorObject.Get()) && entry->character.Get() == character.Get())
            return entry;
    }
    return nullptr;
}

// Tells whether a character may be planned, and can change the plan while doing so. A character
// not yet chosen, or the everywhere character, always may. One already chosen may come again only
// by displacing a planned record whose replaceKey equals this appearance's key. For example, if a
// record with replaceKey "b" is planned, a later appearance with key "b" erases it and is allowed.
bool VisitorSpawner::MayPick(const Ref<CharacterEntry>& character, const Ref<VisitorAppearance>& appearance, const std::vector<Ref<CharacterEntry>>& chosen,
                             std::vector<SpawnRecord>& plan)
{
    if (std::find_if(chosen.begin(), chosen.end(), [&](const Ref<CharacterEntry>& c) { return c.Get() == character.Get(); }) == chosen.end() ||
        character->characterId == kEverywhereCharacter)
        return true;
    const std::string key = SpawnerText(appearance->appearanceKey);
    for (auto it = plan.rbegin(); it != plan.rend(); ++it)
        if (SpawnerText(it->appearance->replaceKey) == key)
        {
            // Converts the reverse iterator to a forward one for the same element. For a match at
            // index 1, it.base() points to index 2 and std::next(it).base() to index 1. Erasing
            // invalidates the iterators, so the method returns at once.
            plan.erase(std::next(it).base());
            return true;
        }
    return false;
}

// A dayHalf outside the three known values never fits, so such an appearance is not picked.
bool VisitorSpawner::FitsDayHalf(const VisitorAppearance& appearance) const
{
    return appearance.dayHalf == VisitorAppearance::kAnyTime || (appearance.dayHalf == VisitorAppearance::kFirstHalf && firstHalf) ||
           (appearance.dayHalf == VisitorAppearance::kSecondHalf && !firstHalf);
}

// Picks at most one appearance for a slot: priority ones first in list order, then the ordinary
// ones in random order. Null means that nothing qualified. Besides the result it updates chosen,
// and through MayPick it may erase records planned for earlier slots.
Ref<VisitorAppearance> VisitorSpawner::Choose(const Ref<CharacterEntry>& entry, const VisitorSlot& slot, int32_t day, std::vector<Ref<CharacterEntry>>& chosen,
                                              std::vector<SpawnRecord>& plan)
{
    Ref<VisitorAppearance> choice;
    // The first acceptance puts the entry in chosen, so later candidates in the same call are
    // refused unless MayPick finds a record to displace or it is the everywhere character. That is
    // how a priority appearance keeps its place against the ordinary ones. A refused candidate
    // leaves choice untouched.
    const auto take = [&](const Ref<VisitorAppearance>& appearance) {
        if (!MayPick(entry, appearance, chosen, plan))
            return false;
        if (std::find_if(chosen.begin(), chosen.end(), [&](const Ref<CharacterEntry>& c) { return c.Get() == entry.Get(); }) == chosen.end())
            chosen.push_back(entry);
        choice = appearance;
        return true;
    };
    // The filter common to both passes. It also rejects missing appearances and triggers, which is
    // why the passes can dereference them without a check.
    const auto considered = [&](const Ref<VisitorAppearance>& appearance, bool priority) {
        return appearance.Get() != nullptr && appearance->trigger.Get() != nullptr && appearance->slotKey == slot.slotKey && !appearance->disabled &&
               FitsDayHalf(*appearance) && appearance->trigger->priority == priority;
    };
    CharacterEntry::AppearanceList& appearances = *entry->appearances;
    for (int32_t i = 0; i < appearances.Count(); ++i)
    {
        const Ref<VisitorAppearance>& appearance = appearances[i];
        if (!considered(appearance, true))
            continue;
        const VisitorTrigger& trigger = *appearance->trigger;
        // One of three routes is enough: the required entry exists, the required mission was
        // finished long enough ago, or neither requirement is set. In each of them the excluded
        // mission must not be finished.
        const bool qualifies = (trigger.requiredEntryId >= 0 && HasEntry(trigger.requiredEntryId) && NotExcluded(trigger)) ||
                               (trigger.requiredFinishedId >= 0 && Finished(trigger.requiredFinishedId) && NotExcluded(trigger) &&
                                FinishedLongEnough(trigger.requiredFinishedId, trigger.finishedDelayDays, day)) ||
                               (trigger.requiredEntryId == -1 && trigger.requiredFinishedId == -1 && trigger.excludedFinishedId >= -1 && NotExcluded(trigger));
        if (qualifies)
            take(appearance);
    }
    // Shuffles so that chance decides between ordinary appearances that qualify equally. Each
    // position swaps with itself or a later one, so places already filled are not drawn again.
    // This reorders the catalog entry's own list, and the next call, its priority pass included,
    // starts from the new order.
    for (int32_t k = 0; k < appearances.Count(); ++k)
    {
        const int32_t other = NuvroEngine::Random::Range(k, appearances.Count());
        std::swap(appearances[k], appearances[other]);
    }
    for (int32_t i = 0; i < appearances.Count(); ++i)
    {
        const Ref<VisitorAppearance>& appearance = appearances[i];
        if (!considered(appearance, false))
            continue;
        const VisitorTrigger& trigger = *appearance->trigger;
        // With a gate object set, an existing keyed record blocks the appearance. The keyed test
        // below can therefore only succeed for triggers without a gate object.
        if ((trigger.excludedFinishedId >= 0 && Finished(trigger.excludedFinishedId)) || (trigger.gateObject.Get() != nullptr && KeyedRecord(trigger).Get() != nullptr))
            continue;
        const Ref<Game::Figures::DatedKey> keyed = KeyedRecord(trigger);
        // Any one of these conditions is enough: no requirement at all, the required entry, the
        // required mission plus its delay, or the keyed record plus its delay. A keyed record of
        // day 3 with a delay of 2 holds from day 5.
        const bool tests[] = {
            trigger.requiredEntryId == -1 && trigger.requiredFinishedId == -1,
            trigger.requiredEntryId >= 0 && HasEntry(trigger.requiredEntryId),
            trigger.requiredFinishedId >= 0 && FinishedLongEnough(trigger.requiredFinishedId, trigger.finishedDelayDays, day),
            keyed.Get() != nullptr && day >= keyed->Day + trigger.keyedDelayDays,
        };
        // Each condition that holds offers the appearance, and the first refusal ends the round.
        // After one success a second offer is usually refused because the character is now in
        // chosen; the choice already made stays.
        for (const bool holds : tests)
            if (holds && !take(appearance))
                break;
    }
    return choice;
}

// Plans the whole pass before touching any object, because a later slot may still displace a
// record from an earlier one. Building objects while choosing would leave the displaced ones
// standing.
void VisitorSpawner::Spawn()
{
    if (GameContext::Instance() == nullptr || registry.Get() == nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kNoContextLog));
        return;
    }
    // The pass's lists keep their room from one spawn to the next and hold nothing between.
    std::vector<Ref<CharacterEntry>>& chosen = m_Chosen;
    std::vector<SpawnRecord>& plan = m_Plan;
    chosen.clear();
    plan.clear();
    const Ref<GameEvents> hub = GameEvents::Current();
    // Without a hub the day counts as 0, so conditions with a delay are measured against that.
    const int32_t day = hub != nullptr ? hub->get_Day() : 0;
    for (int32_t s = 0; s < spots->Count(); ++s)
    {
        const Ref<VisitorSpot>& spot = (*spots)[s];
        if (spot.Get() == nullptr)
            continue;
        for (int32_t i = 0; i < spot->slots->Count(); ++i)
        {
            const Ref<VisitorSlot>& slot = (*spot->slots)[i];
            // A null slot, a missing catalog and an unknown entry id all end here in the same way:
            // the slot stays empty.
            const Ref<CharacterEntry> entry = catalog.Get() != nullptr && slot.Get() != nullptr ? catalog->FindByEntryId(slot->entryId) : nullptr;
            if (entry.Get() == nullptr)
                continue;
            if (Ref<VisitorAppearance> appearance = Choose(entry, *slot, day, chosen, plan); appearance.Get() != nullptr)
                plan.push_back({entry, spot->transform()->position(), appearance, slot, spot->node});
        }
    }
    for (const SpawnRecord& record : plan)
    {
        // A character already on the map is moved and reconfigured instead of being created a
        // second time, even when another spawner placed it.
        if (const Ref<VisitorRegistryEntry> visitor = FindVisitor(record.character); visitor.Get() != nullptr)
        {
            // The component is looked up once and then cached in the registry entry. It may still
            // be null afterwards, and Configure allows for that.
            if (visitor->component == nullptr)
                visitor->component = visitor->visitorObject->GetComponent<VisitorCharacter>();
            const Ref<VisitorCharacter>& standing = visitor->component;
            if (standing != nullptr && SpawnerText(standing->appearanceKey) == SpawnerText(record.appearance->replaceKey))
                continue;
            // Protects the reused visitor from the RemoveVisitors(false) call at the end of this
            // pass.
            visitor->kept = true;
            // The node it leaves is free again, unless it moves to the same one.
            if (visitor->node.Get() != nullptr && visitor->node.Get() != record.node.Get())
                visitor->node->SetOccupied(false);
            visitor->node = record.node;
            // Ownership moves along with the visitor, so from now on this spawner's Refresh
            // removes it and the former owner's does not.
            visitor->owner = this;
            Configure(visitor->visitorObject, standing, record);
            continue;
        }
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(record.character->objectName);
        Ref<VisitorCharacter> character = made->AddComponent<VisitorCharacter>();
        character->slotValue = record.slot->slotValue;
        // Configure has to run before the registry entry is filled, because it sets
        // characterEntry, which is copied below and is what FindVisitor matches on in later
        // passes.
        Configure(made, character, record);
        Ref<VisitorRegistryEntry> entry = ScriptRuntime::New<VisitorRegistryEntry>();
        entry->visitorObject = made;
        entry->character = character->characterEntry;
        entry->node = record.node;
        entry->owner = this;
        entry->component = character;
        registry->entries->Add(entry);
    }
    // Clears out this spawner's visitors that the new plan did not keep. It comes after the loop,
    // once the reused ones have been marked.
    RemoveVisitors(false);
    chosen.clear();
    plan.clear();
}

// Applies a planned record to a new or a reused visitor: place, parent, node and character data.
// The node is marked as occupied here, so callers only have to free the one being left.
void VisitorSpawner::Configure(const Ref<NuvroEngine::GameObject>& visitor, const Ref<VisitorCharacter>& character, const SpawnRecord& record)
{
    visitor->transform()->set_position(record.position);
    visitor->transform()->SetParent(visitorParent, true);
    if (record.node.Get() != nullptr)
        record.node->SetOccupied(true);
    // Placement and the node don't need the component, so they are done even for an object that
    // has none.
    if (character == nullptr)
        return;
    character->characterId = record.character->characterId;
    character->characterEntry = record.character;
    // The list is emptied first, so a reused visitor carries just the trigger of its present
    // appearance.
    character->triggers->Clear();
    character->triggers->Add(record.appearance->trigger);
    character->appearanceKey = record.appearance->appearanceKey;
    // This is the catalog's own trigger, not a copy, so what is written here is seen by everyone
    // using the same appearance, and the last call wins. Objects that are not passed are set to
    // null so that none from an earlier slot remain.
    VisitorTrigger& trigger = *record.appearance->trigger;
    trigger.objectA = record.appearance->passObjectA ? record.slot->objectA : nullptr;
    trigger.passFlag = record.appearance->passObjectB;
    trigger.objectB = record.appearance->passObjectB ? record.slot->objectB : nullptr;
}
} // namespace Game::Missions

namespace
{
// For fields filled while the map runs. They are left out of the serialized data, so saved assets
// don't carry them.
constexpr int32_t kRuntimeOnly = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
} // namespace

NUVRO_SCRIPT_CLASS(Game::Missions::VisitorTrigger, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "VisitorTrigger")
{
    using Game::Missions::VisitorTrigger;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("requiredFinishedId", &VisitorTrigger::requiredFinishedId);
    c.Field("requiredEntryId", &VisitorTrigger::requiredEntryId);
    c.Field("excludedFinishedId", &VisitorTrigger::excludedFinishedId);
    c.Field("finishedDelayDays", &VisitorTrigger::finishedDelayDays);
    c.Field("keyedDelayDays", &VisitorTrigger::keyedDelayDays);
    c.Field("priority", &VisitorTrigger::priority);
    c.Field("keyObject", &VisitorTrigger::keyObject);
    c.Field("gateObject", &VisitorTrigger::gateObject);
    // Configure writes these three for each placement from the slot and the appearance, so they
    // are kept out of the serialized trigger.
    c.Field("passFlag", &VisitorTrigger::passFlag, kRuntimeOnly);
    c.Field("objectA", &VisitorTrigger::objectA, kRuntimeOnly);
    c.Field("objectB", &VisitorTrigger::objectB, kRuntimeOnly);
    c.Method("ctor", &VisitorTrigger::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::VisitorAppearance, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "VisitorAppearance")
{
    using Game::Missions::VisitorAppearance;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("slotKey", &VisitorAppearance::slotKey);
    c.Field("appearanceKey", &VisitorAppearance::appearanceKey);
    c.Field("passObjectA", &VisitorAppearance::passObjectA);
    c.Field("disabled", &VisitorAppearance::disabled);
    c.Field("passObjectB", &VisitorAppearance::passObjectB);
    c.Field("replaceKey", &VisitorAppearance::replaceKey);
    c.Field("dayHalf", &VisitorAppearance::dayHalf);
    c.Field("trigger", &VisitorAppearance::trigger);
    c.Method("ctor", &VisitorAppearance::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::CharacterEntry, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "CharacterEntry")
{
    using Game::Missions::CharacterEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("characterId", &CharacterEntry::characterId);
    c.Field("appearances", &CharacterEntry::appearances);
    c.Field("entryId", &CharacterEntry::entryId);
    c.Field("objectName", &CharacterEntry::objectName);
    c.Method("ctor", &CharacterEntry::ctor);
}

// A scriptable object rather than a component, so one asset can be loaded by path in StartUp and
// used by several spawners.
NUVRO_SCRIPT_CLASS(Game::Missions::CharacterCatalog, NuvroEngine::ScriptableObject, "Game.Missions.dll", "Game.Missions", "CharacterCatalog")
{
    using Game::Missions::CharacterCatalog;
    c.Field("entries", &CharacterCatalog::entries);
    c.Method("ctor", &CharacterCatalog::ctor);
    c.Method("FindByEntryId", &CharacterCatalog::FindByEntryId);
}

NUVRO_SCRIPT_CLASS(Game::Missions::VisitorCharacter, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "VisitorCharacter")
{
    using Game::Missions::VisitorCharacter;
    c.Field("slotValue", &VisitorCharacter::slotValue);
    c.Field("characterId", &VisitorCharacter::characterId);
    c.Field("triggers", &VisitorCharacter::triggers);
    c.Field("appearanceKey", &VisitorCharacter::appearanceKey);
    c.Field("characterEntry", &VisitorCharacter::characterEntry, kRuntimeOnly);
    c.Method("ctor", &VisitorCharacter::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::VisitorSlot, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "VisitorSlot")
{
    using Game::Missions::VisitorSlot;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("entryId", &VisitorSlot::entryId);
    c.Field("slotKey", &VisitorSlot::slotKey);
    c.Field("objectA", &VisitorSlot::objectA);
    c.Field("objectB", &VisitorSlot::objectB);
    c.Field("slotValue", &VisitorSlot::slotValue);
    c.Method("ctor", &VisitorSlot::ctor);
}

// The spot's own transform gives the position for its slots, and all of them share its one node.
NUVRO_SCRIPT_CLASS(Game::Missions::VisitorSpot, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "VisitorSpot")
{
    using Game::Missions::VisitorSpot;
    c.Field("slots", &VisitorSpot::slots);
    c.Field("node", &VisitorSpot::node);
    c.Method("ctor", &VisitorSpot::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::VisitorRegistryEntry, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "VisitorRegistryEntry")
{
    using Game::Missions::VisitorRegistryEntry;
    c.Field("visitorObject", &VisitorRegistryEntry::visitorObject);
    c.Field("character", &VisitorRegistryEntry::character);
    c.Field("node", &VisitorRegistryEntry::node);
    c.Field("component", &VisitorRegistryEntry::component, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("kept", &VisitorRegistryEntry::kept);
    c.Field("removed", &VisitorRegistryEntry::removed);
    c.Field("owner", &VisitorRegistryEntry::owner);
    c.Method("ctor", &VisitorRegistryEntry::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::VisitorRegistry, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "VisitorRegistry")
{
    using Game::Missions::VisitorRegistry;
    // The entries refer to objects in the running scene, so the list is not serialized, and ctor
    // gives each new registry an empty one.
    c.Field("entries", &VisitorRegistry::entries, kRuntimeOnly);
    c.Method("ctor", &VisitorRegistry::ctor);
}

// Only spots, visitorParent and catalog are serialized and can be set up in the scene; the other
// registered fields are worked out at run time. The m_Chosen and m_Plan scratch lists and the
// m_Listening flag are not registered here.
NUVRO_SCRIPT_CLASS(Game::Missions::VisitorSpawner, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "VisitorSpawner")
{
    using Game::Missions::VisitorSpawner;
    c.Field("hiddenChildren", &VisitorSpawner::hiddenChildren, kRuntimeOnly);
    c.Field("spots", &VisitorSpawner::spots);
    c.Field("firstHalf", &VisitorSpawner::firstHalf, kRuntimeOnly);
    c.Field("visitorParent", &VisitorSpawner::visitorParent);
    c.Field("inverted", &VisitorSpawner::inverted, kRuntimeOnly);
    c.Field("registry", &VisitorSpawner::registry, kRuntimeOnly);
    c.Field("catalog", &VisitorSpawner::catalog);
    c.Field("m_ListenedHub", &VisitorSpawner::m_ListenedHub, kRuntimeOnly);
    c.Method("ctor", &VisitorSpawner::ctor);
    c.Method("Start", &VisitorSpawner::Start);
    c.Method("OnDestroy", &VisitorSpawner::OnDestroy);
    c.Method("StartUp", &VisitorSpawner::StartUp);
    c.Method("Unsubscribe", &VisitorSpawner::Unsubscribe);
    c.Method("Spawn", &VisitorSpawner::Spawn);
    c.Method("Refresh", &VisitorSpawner::Refresh);
    c.Method("RemoveVisitors", &VisitorSpawner::RemoveVisitors);
    c.Method("OnMissionStarted", &VisitorSpawner::OnMissionStarted);
    c.Method("OnMissionCompleted", &VisitorSpawner::OnMissionCompleted);
    c.Method("OnMissionClaimed", &VisitorSpawner::OnMissionClaimed);
    c.Method("OnDayHalfChanged", &VisitorSpawner::OnDayHalfChanged);
}
