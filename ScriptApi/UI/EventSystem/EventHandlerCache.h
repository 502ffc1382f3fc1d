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
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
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

    struct Table
    {
        // The object's entry; `build` fills a new one's handlers. Entries are found
        // through an open-addressed index of their objects' addresses (linear probing,
        // at most half full) that holds each address beside its entry, so a delivery
        // costs a multiply and mostly one probe, and reads no other entry on its way.
        template<typename Build>
        Entry& Find(NuvroEngine::GameObject* gameObject, Build build)
        {
            if (!slots.empty())
            {
                const size_t mask = slots.size() - 1;
                for (size_t i = SlotOf(gameObject); slots[i].gameObject != nullptr; i = (i + 1) & mask)
                {
                    if (slots[i].gameObject == gameObject)
                        return *slots[i].entry;
                }
            }
            return Add(gameObject, build);
        }

        uint64_t count = 0;
        uint64_t generation = 0;
        bool valid = false;
        bool resetAdded = false;
        std::vector<std::unique_ptr<Entry>> entries;
        std::vector<std::unique_ptr<Entry>> retired;

        // Empties the index; the entries it pointed at are dropped by the caller.
        void ClearIndex() { std::fill(slots.begin(), slots.end(), Slot{}); }

        [[gnu::noinline]] void Renew(uint64_t newCount)
        {
            if (!resetAdded)
            {
                resetAdded = true;
                EventDeliveryState::AddReset(&Reset);
            }
            const uint64_t generationNow = ScriptRuntime::RuntimeGeneration();
            if (generationNow != generation)
            {
                for (std::unique_ptr<Entry>& entry : entries)
                    entry->Forget();
                for (std::unique_ptr<Entry>& entry : retired)
                    entry->Forget();
                entries.clear();
                retired.clear();
            }
            else if (EventDeliveryState::depth > 1)
            {
                // A handler of an outer delivery is running from one of these entries.
                for (std::unique_ptr<Entry>& entry : entries)
                    retired.push_back(std::move(entry));
                entries.clear();
            }
            else
            {
                entries.clear();
                retired.clear();
            }
            ClearIndex();
            count = newCount;
            generation = generationNow;
            valid = true;
        }

    private:
        // An object's address beside its entry; an empty slot has no object. The entry
        // holds the object, so no other object takes its address while the slot lives.
        struct Slot
        {
            NuvroEngine::GameObject* gameObject = nullptr;
            Entry* entry = nullptr;
        };
        static constexpr size_t kFirstSlots = 64;

        size_t SlotOf(const NuvroEngine::GameObject* gameObject) const
        {
            // Fibonacci hashing: the product's top bits depend on every bit of the
            // address, also on the low ones that alignment leaves the same.
            const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(gameObject)) * 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(mixed >> slotShift);
        }

        template<typename Build>
        [[gnu::noinline]] Entry& Add(NuvroEngine::GameObject* gameObject, Build& build)
        {
            auto created = std::make_unique<Entry>();
            created->gameObject = Ref<NuvroEngine::GameObject>(gameObject);
            build(*created);
            Entry* entry = created.get();
            entries.push_back(std::move(created));
            if (entries.size() * 2 > slots.size())
                Grow();
            else
                Place(entry);
            return *entry;
        }

        void Place(Entry* entry)
        {
            NuvroEngine::GameObject* gameObject = entry->gameObject.Get();
            const size_t mask = slots.size() - 1;
            size_t i = SlotOf(gameObject);
            while (slots[i].gameObject != nullptr)
                i = (i + 1) & mask;
            slots[i] = Slot{gameObject, entry};
        }

        // Doubles the index (or makes its first) and places every entry anew.
        void Grow()
        {
            size_t slotCount = slots.empty() ? kFirstSlots : slots.size() * 2;
            while (entries.size() * 2 > slotCount)
                slotCount *= 2;
            slots.assign(slotCount, Slot{});
            slotShift = 64 - std::countr_zero(slotCount);
            for (const std::unique_ptr<Entry>& entry : entries)
                Place(entry.get());
        }

        std::vector<Slot> slots;
        int slotShift = 64;
    };

private:
    static Table& GetTable() { return s_Table; }

    static void Reset()
    {
        Table& table = GetTable();
        table.entries.clear();
        table.retired.clear();
        table.ClearIndex();
        table.valid = false;
    }

    static inline Table s_Table;
};
} // namespace NuvroEngine::UI
