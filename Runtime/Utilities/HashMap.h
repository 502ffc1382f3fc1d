#pragma once
// Open-addressing hash tables of the object model: hash_map (key -> value) and
// hash_set (keys only).
//
// Layout: a power-of-two array of entries {storedHash, key[, value]}. storedHash is
// 0xFFFFFFFF for a never-used slot, 0xFFFFFFFE for a deleted one, and otherwise the
// key's hash with its two low bits cleared, so a live entry never looks empty or
// deleted. Probing starts at (hash >> Shift) & mask and advances by 1, 2, 3, ...
// (triangular offsets). At most two thirds of the slots are ever used (live or
// deleted); a table that never grew shares one static empty entry and allocates
// nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "Runtime/Memory/MemoryManager.h"

namespace core
{
// Robert Jenkins' six-step 32-bit integer hash.
struct IntHash
{
    uint32_t operator()(uint32_t a) const
    {
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
    uint32_t operator()(int32_t a) const { return (*this)(static_cast<uint32_t>(a)); }
};

struct PointerHash
{
    uint32_t operator()(const void* pointer) const
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)) * 0x5497fdb5u;
    }
};

// 32-bit FNV-1a over the bytes of a zero-terminated text.
inline uint32_t HashFNV1a(const char* text)
{
    uint32_t hash = 0x811c9dc5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}

struct ConstCharHash
{
    uint32_t operator()(const char* text) const { return HashFNV1a(text); }
};

struct ConstCharEqual
{
    bool operator()(const char* a, const char* b) const { return a == b || std::strcmp(a, b) == 0; }
};

namespace hash_detail
{
inline constexpr uint32_t kEmpty = 0xFFFFFFFFu;
inline constexpr uint32_t kDeleted = 0xFFFFFFFEu;
inline constexpr uint32_t kHashMask = ~3u;
inline constexpr uint32_t kFirstCapacity = 64;

inline uint32_t UsableSlots(uint32_t capacity) { return capacity * 2 / 3; }

template<typename Key, typename Value>
struct MapEntry
{
    uint32_t storedHash;
    Key first;
    Value second;
    const Key& key() const { return first; }
};

template<typename Key>
struct SetEntry
{
    uint32_t storedHash;
    Key first;
    const Key& key() const { return first; }
};

// The table shared by hash_map and hash_set; Entry decides what is stored.
template<typename Entry, typename Key, typename Hash, typename Equal, int Shift>
class Table
{
    static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>,
                  "hash tables hold plain keys and values");

public:
    template<typename EntryT>
    class Iterator
    {
    public:
        Iterator() = default;
        Iterator(EntryT* entry, EntryT* end) : m_Entry(entry), m_End(end) { SkipUnused(); }
        EntryT& operator*() const { return *m_Entry; }
        EntryT* operator->() const { return m_Entry; }
        Iterator& operator++()
        {
            ++m_Entry;
            SkipUnused();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_Entry == other.m_Entry; }
        bool operator!=(const Iterator& other) const { return m_Entry != other.m_Entry; }
        operator Iterator<const EntryT>() const { return Iterator<const EntryT>(m_Entry, m_End); }

    private:
        void SkipUnused()
        {
            while (m_Entry != m_End && m_Entry->storedHash >= kDeleted)
                ++m_Entry;
        }
        EntryT* m_Entry = nullptr;
        EntryT* m_End = nullptr;
    };

    using iterator = Iterator<Entry>;
    using const_iterator = Iterator<const Entry>;

    explicit Table(MemLabelId label = kMemHashMap) : m_Label(label) {}
    Table(const Table& other) : m_Label(other.m_Label) { CopyFrom(other); }
    Table(Table&& other) noexcept { Swap(other); }
    ~Table() { FreeEntries(); }

    Table& operator=(const Table& other)
    {
        if (this != &other)
        {
            FreeEntries();
            ResetToShared();
            m_Label = other.m_Label;
            CopyFrom(other);
        }
        return *this;
    }
    Table& operator=(Table&& other) noexcept
    {
        if (this != &other)
            Swap(other);
        return *this;
    }

    void Swap(Table& other) noexcept
    {
        std::swap(m_Entries, other.m_Entries);
        std::swap(m_BucketMask, other.m_BucketMask);
        std::swap(m_Count, other.m_Count);
        std::swap(m_FreeSlots, other.m_FreeSlots);
        std::swap(m_Label, other.m_Label);
    }

    iterator begin() { return iterator(m_Entries, m_Entries + bucket_count()); }
    iterator end() { return iterator(m_Entries + bucket_count(), m_Entries + bucket_count()); }
    const_iterator begin() const { return const_iterator(m_Entries, m_Entries + bucket_count()); }
    const_iterator end() const { return const_iterator(m_Entries + bucket_count(), m_Entries + bucket_count()); }

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    uint32_t bucket_count() const { return m_BucketMask + 1; }
    // Never-used slots that may still be filled before the table must grow.
    uint32_t free_slots() const { return m_FreeSlots; }
    MemLabelId get_memory_label() const { return m_Label; }

    iterator find(const Key& key)
    {
        Entry* entry = FindEntry(key);
        return entry != nullptr ? iterator(entry, m_Entries + bucket_count()) : end();
    }
    const_iterator find(const Key& key) const
    {
        const Entry* entry = const_cast<Table*>(this)->FindEntry(key);
        return entry != nullptr ? const_iterator(entry, m_Entries + bucket_count()) : end();
    }
    bool contains(const Key& key) const { return const_cast<Table*>(this)->FindEntry(key) != nullptr; }
    // Starts loading the slot where the key's probe begins, for a caller that knows the
    // key it will look up or insert next. Always inlined: g++ takes an out-of-line
    // function that only prefetches for one without effects and drops the calls to it.
    [[gnu::always_inline]] void prefetch(const Key& key) const
    {
        const uint32_t hash = Hash()(key) & kHashMask;
        __builtin_prefetch(m_Entries + ((hash >> Shift) & m_BucketMask), 0, 3);
    }

    bool erase(const Key& key)
    {
        Entry* entry = FindEntry(key);
        if (entry == nullptr)
            return false;
        entry->storedHash = kDeleted;
        --m_Count;
        return true;
    }
    void erase(iterator position)
    {
        position->storedHash = kDeleted;
        --m_Count;
    }

    void clear()
    {
        if (!IsShared())
        {
            for (uint32_t i = 0; i <= m_BucketMask; ++i)
                m_Entries[i].storedHash = kEmpty;
        }
        m_Count = 0;
        m_FreeSlots = IsShared() ? 0 : UsableSlots(bucket_count());
    }

    // Reallocates with the given power-of-two capacity and reinserts every live entry.
    // A capacity too small for the live entries is raised to the next one that holds them.
    void resize(uint32_t capacity)
    {
        uint32_t newCapacity = kFirstCapacity;
        while (newCapacity < capacity || UsableSlots(newCapacity) <= m_Count)
            newCapacity *= 2;
        Rehash(newCapacity);
    }

protected:
    // Finds the key's entry or writes a new one holding only the hash and key.
    std::pair<Entry*, bool> InsertKey(const Key& key)
    {
        if (m_FreeSlots == 0)
            Grow();
        const uint32_t hash = Hash()(key) & kHashMask;
        uint32_t bucket = (hash >> Shift) & m_BucketMask;
        Entry* firstDeleted = nullptr;
        for (uint32_t step = 1;; ++step)
        {
            Entry& entry = m_Entries[bucket];
            if (entry.storedHash == kEmpty)
            {
                Entry* target = firstDeleted;
                if (target == nullptr)
                {
                    target = &entry;
                    --m_FreeSlots;
                }
                target->storedHash = hash;
                target->first = key;
                ++m_Count;
                return {target, true};
            }
            if (entry.storedHash == kDeleted)
            {
                if (firstDeleted == nullptr)
                    firstDeleted = &entry;
            }
            else if (entry.storedHash == hash && Equal()(entry.first, key))
                return {&entry, false};
            bucket = (bucket + step) & m_BucketMask;
        }
    }

    iterator MakeIterator(Entry* entry) { return iterator(entry, m_Entries + bucket_count()); }

private:
    bool IsShared() const { return m_Entries == SharedEmpty(); }

    static Entry* SharedEmpty()
    {
        static Entry s_Empty = [] {
            Entry entry{};
            entry.storedHash = kEmpty;
            return entry;
        }();
        return &s_Empty;
    }

    void ResetToShared()
    {
        m_Entries = SharedEmpty();
        m_BucketMask = 0;
        m_Count = 0;
        m_FreeSlots = 0;
    }

    Entry* FindEntry(const Key& key)
    {
        const uint32_t hash = Hash()(key) & kHashMask;
        uint32_t bucket = (hash >> Shift) & m_BucketMask;
        for (uint32_t step = 1;; ++step)
        {
            Entry& entry = m_Entries[bucket];
            if (entry.storedHash == kEmpty)
                return nullptr;
            if (entry.storedHash == hash && Equal()(entry.first, key))
                return &entry;
            bucket = (bucket + step) & m_BucketMask;
            // Triangular probing visits every bucket once within capacity steps; a table
            // whose free slots are all deleted would otherwise never reach an empty one.
            if (step > m_BucketMask)
                return nullptr;
        }
    }

    void Grow()
    {
        uint32_t capacity = kFirstCapacity;
        if (!IsShared())
        {
            capacity = bucket_count();
            if (2 * m_Count >= UsableSlots(capacity))
                capacity *= 2;
        }
        Rehash(capacity);
    }

    void Rehash(uint32_t capacity)
    {
        Entry* entries = static_cast<Entry*>(
            AllocateLabeled(sizeof(Entry) * capacity, m_Label, alignof(Entry) > 16 ? alignof(Entry) : 16, __FILE__, __LINE__));
        for (uint32_t i = 0; i < capacity; ++i)
            entries[i].storedHash = kEmpty;
        const uint32_t mask = capacity - 1;
        for (uint32_t i = 0; i < bucket_count() && !IsShared(); ++i)
        {
            const Entry& old = m_Entries[i];
            if (old.storedHash >= kDeleted)
                continue;
            uint32_t bucket = (old.storedHash >> Shift) & mask;
            for (uint32_t step = 1; entries[bucket].storedHash != kEmpty; ++step)
                bucket = (bucket + step) & mask;
            entries[bucket] = old;
        }
        FreeEntries();
        m_Entries = entries;
        m_BucketMask = mask;
        m_FreeSlots = UsableSlots(capacity) - m_Count;
    }

    void CopyFrom(const Table& other)
    {
        if (other.IsShared())
            return;
        const size_t bytes = sizeof(Entry) * other.bucket_count();
        m_Entries = static_cast<Entry*>(AllocateLabeled(bytes, m_Label, alignof(Entry) > 16 ? alignof(Entry) : 16, __FILE__, __LINE__));
        std::memcpy(static_cast<void*>(m_Entries), other.m_Entries, bytes);
        m_BucketMask = other.m_BucketMask;
        m_Count = other.m_Count;
        m_FreeSlots = other.m_FreeSlots;
    }

    void FreeEntries()
    {
        if (!IsShared())
            FreeLabeled(m_Entries, m_Label);
    }

    Entry* m_Entries = SharedEmpty();
    uint32_t m_BucketMask = 0;
    uint32_t m_Count = 0;
    uint32_t m_FreeSlots = 0;
    MemLabelId m_Label = kMemHashMap;
};

template<typename T>
struct DefaultHash;
template<> struct DefaultHash<int32_t> { using type = IntHash; };
template<> struct DefaultHash<uint32_t> { using type = IntHash; };
template<> struct DefaultHash<const char*> { using type = ConstCharHash; };
template<typename T> struct DefaultHash<T*> { using type = PointerHash; };

template<typename T>
struct DefaultEqual { using type = std::equal_to<T>; };
template<> struct DefaultEqual<const char*> { using type = ConstCharEqual; };

// Maps whose values are pointer-sized start probing at hash >> 3, others at hash >> 2.
template<typename Value>
inline constexpr int kMapShift = sizeof(Value) == sizeof(void*) ? 3 : 2;
} // namespace hash_detail

template<typename Key, typename Value, typename Hash = typename hash_detail::DefaultHash<Key>::type,
         typename Equal = typename hash_detail::DefaultEqual<Key>::type, int Shift = hash_detail::kMapShift<Value>>
class hash_map : public hash_detail::Table<hash_detail::MapEntry<Key, Value>, Key, Hash, Equal, Shift>
{
    using Base = hash_detail::Table<hash_detail::MapEntry<Key, Value>, Key, Hash, Equal, Shift>;

public:
    using key_type = Key;
    using mapped_type = Value;
    using iterator = typename Base::iterator;
    using Base::Base;

    // Find-or-insert: an existing key keeps its value.
    std::pair<iterator, bool> insert(const Key& key, const Value& value)
    {
        auto [entry, inserted] = this->InsertKey(key);
        if (inserted)
            entry->second = value;
        return {this->MakeIterator(entry), inserted};
    }
    // Inserts or overwrites the key's value.
    void insert_or_assign(const Key& key, const Value& value) { insert(key, value).first->second = value; }
    Value& operator[](const Key& key)
    {
        auto [entry, inserted] = this->InsertKey(key);
        if (inserted)
            entry->second = Value();
        return entry->second;
    }
};

template<typename Key, typename Hash = typename hash_detail::DefaultHash<Key>::type,
         typename Equal = typename hash_detail::DefaultEqual<Key>::type, int Shift = 4>
class hash_set : public hash_detail::Table<hash_detail::SetEntry<Key>, Key, Hash, Equal, Shift>
{
    using Base = hash_detail::Table<hash_detail::SetEntry<Key>, Key, Hash, Equal, Shift>;

public:
    using key_type = Key;
    using iterator = typename Base::iterator;
    using Base::Base;

    std::pair<iterator, bool> insert(const Key& key)
    {
        auto [entry, inserted] = this->InsertKey(key);
        return {this->MakeIterator(entry), inserted};
    }
};
} // namespace core

using core::hash_map;
using core::hash_set;
