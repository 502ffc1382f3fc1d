#pragma once
// The handlers of each game object for one kind of event, kept between deliveries. An
// object's entry holds its handler components in order, their handler parts and the
// game object of its transform's parent. Every entry is tagged by the engine's count of
// structure changes (parents, activation, enabled states, components added or removed,
// objects destroyed): once the count moved, all entries are found again.
//
// A handler may change the structure and deliver further events while one is
// delivered; the entry being delivered from is then retired rather than freed, and
// goes once no delivery runs. Main thread only, as every delivery is.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace NuvroEngine::UI
{
// The deliveries under way, outermost first; what the caches share.
struct EventDeliveryState
{
    static inline int depth = 0;
    // Each cache's emptying, for the runtime's stop.
    static void AddReset(void (*reset)());
    static void ResetAll();
};

// Counts a delivery under way for as long as it lives.
class EventDeliveryScope
{
public:
    EventDeliveryScope() { ++EventDeliveryState::depth; }
    ~EventDeliveryScope() { --EventDeliveryState::depth; }
    EventDeliveryScope(const EventDeliveryScope&) = delete;
    EventDeliveryScope& operator=(const EventDeliveryScope&) = delete;
};

template<typename T>
class EventHandlerCache
{
public:
    struct Entry
    {
        // Held, so that while the entry lives its address names no other object.
        Ref<NuvroEngine::GameObject> gameObject;
        // The transform's parent and its game object; none at the top.
        Ref<NuvroEngine::Transform> parentTransform;
        Ref<NuvroEngine::GameObject> parent;
        bool parentKnown = false;
        std::vector<Ref<NuvroEngine::Component>> components;
        std::vector<T*> handlers;
        // The entry of the first object from this one up that has handlers, none when no
        // object has; entries of one structure go together, so the pointer stays good.
        Entry* handling = nullptr;
        bool handlingKnown = false;

        // For entries of a runtime that stopped: its objects went with it.
        void Forget()
        {
            gameObject.Detach();
            parentTransform.Detach();
            parent.Detach();
            for (Ref<NuvroEngine::Component>& component : components)
                component.Detach();
        }
    };

    struct Table;

    // The entries under the engine's current structure, those of an older one dropped.
    static Table& Current()
    {
        Table& table = GetTable();
        const uint64_t count = NuvroEngine::GameObject::Internal_GetStructureChangeCount();
        if (!table.valid || count != table.count || ScriptRuntime::RuntimeGeneration() != table.generation)
            table.Renew(count);
        return table;
    }

    // The parent of the entry's object, looked up once per entry from the object's
    // transform (`transform`, or the object's own when that is null).
    static void FindParent(Entry& entry, NuvroEngine::Transform* transform)
    {
        if (entry.parentKnown)
            return;
        Ref<NuvroEngine::Transform> own;
        if (transform == nullptr)
        {
            own = entry.gameObject->transform();
            transform = own.Get();
        }
        entry.parentTransform = transform->parent();
        if (entry.parentTransform != nullptr)
            entry.parent = entry.parentTransform->gameObject();
        entry.parentKnown = true;
    }

    static constexpr std::uintptr_t kRecentSlots = 64;

    struct Table
    {
        // The object's entry; `build` fills a new one's handlers.
        template<typename Build>
        Entry& Find(NuvroEngine::GameObject* gameObject, Build build)
        {
            Entry*& slot = recent[(reinterpret_cast<std::uintptr_t>(gameObject) >> 4) % kRecentSlots];
            if (slot != nullptr && slot->gameObject.Get() == gameObject)
                return *slot;
            std::unique_ptr<Entry>& owned = entries[gameObject];
            if (owned == nullptr)
            {
                owned = std::make_unique<Entry>();
                owned->gameObject = Ref<NuvroEngine::GameObject>(gameObject);
                build(*owned);
            }
            slot = owned.get();
            return *slot;
        }

        uint64_t count = 0;
        uint64_t generation = 0;
        bool valid = false;
        bool resetAdded = false;
        std::unordered_map<NuvroEngine::GameObject*, std::unique_ptr<Entry>> entries;
        Entry* recent[kRecentSlots] = {};
        std::vector<std::unique_ptr<Entry>> retired;

        void Renew(uint64_t newCount)
        {
            const uint64_t generationNow = ScriptRuntime::RuntimeGeneration();
            if (generationNow != generation)
            {
                for (auto& [object, entry] : entries)
                    entry->Forget();
                for (std::unique_ptr<Entry>& entry : retired)
                    entry->Forget();
                entries.clear();
                retired.clear();
            }
            else if (EventDeliveryState::depth > 1)
            {
                // A handler of an outer delivery is running from one of these entries.
                for (auto& [object, entry] : entries)
                    retired.push_back(std::move(entry));
                entries.clear();
            }
            else
            {
                entries.clear();
                retired.clear();
            }
            std::fill(std::begin(recent), std::end(recent), nullptr);
            count = newCount;
            generation = generationNow;
            valid = true;
        }
    };

private:
    static Table& GetTable()
    {
        static Table table;
        if (!table.resetAdded)
        {
            table.resetAdded = true;
            EventDeliveryState::AddReset(&Reset);
        }
        return table;
    }

    static void Reset()
    {
        Table& table = GetTable();
        table.entries.clear();
        table.retired.clear();
        std::fill(std::begin(table.recent), std::end(table.recent), nullptr);
        table.valid = false;
    }
};
} // namespace NuvroEngine::UI
