#pragma once
// A hash cache for objects looked up on every draw, in one of two concurrency policies.
// LocklessGet: lookups take no lock. Changes are serialised by a mutex; a new entry (or an
// erasure) goes into a copy of the current table (grown when it passes half full, shrunk
// after erasures, never below 32 buckets), the copy is published and the old table stays
// readable until a delayed end-of-frame callback frees it, so a reader that fetched the
// old table finishes its probe safely.
// LockedGet: lookups hold the read side of a reader/writer lock and changes its write
// side, so the table changes in place and a replaced table is freed at once.
//
// Keys are compared and hashed as raw bytes (xxHash32, seed 0x8f37154b); the byte
// patterns 0xFE (empty) and 0xFF (deleted) repeated over the key are reserved.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <sparsehash/dense_hash_map>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/XXHash.h"

inline constexpr uint32_t kGfxGenericHashSeed = 0x8f37154b;

template<typename Key>
struct GfxGenericHash
{
    size_t operator()(const Key& key) const { return ComputeXXHash32(&key, sizeof(Key), kGfxGenericHashSeed); }
};

template<typename Key>
struct GfxBytewiseEqual
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) == 0; }
};

template<typename Key>
struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    static Key Empty()
    {
        Key key;
        std::memset(static_cast<void*>(&key), 0xFE, sizeof(Key));
        return key;
    }
    static Key Deleted()
    {
        Key key;
        std::memset(static_cast<void*>(&key), 0xFF, sizeof(Key));
        return key;
    }
};

// Table memory under the "GfxDevice" label.
template<typename T>
struct GfxDeviceAllocator
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<typename U>
    struct rebind
    {
        typedef GfxDeviceAllocator<U> other;
    };

    GfxDeviceAllocator() = default;
    template<typename U>
    GfxDeviceAllocator(const GfxDeviceAllocator<U>&) {}

    T* allocate(size_t count) { return static_cast<T*>(AllocateLabeled(count * sizeof(T), kMemGfxDevice, alignof(T) > 16 ? alignof(T) : 16, __FILE__, __LINE__)); }
    void deallocate(T* pointer, size_t) { FreeLabeled(pointer, kMemGfxDevice); }
    T* reallocate(T* pointer, size_t count) { return static_cast<T*>(ReallocateLabeled(pointer, count * sizeof(T), 16, kMemGfxDevice, 0, __FILE__, __LINE__)); }
    size_t max_size() const { return size_t(-1) / sizeof(T); }
    template<typename U, typename... Args>
    void construct(U* pointer, Args&&... args) { ::new (static_cast<void*>(pointer)) U(std::forward<Args>(args)...); }
    template<typename U>
    void destroy(U* pointer) { pointer->~U(); }
    T* address(T& value) const { return &value; }
    const T* address(const T& value) const { return &value; }
    bool operator==(const GfxDeviceAllocator&) const { return true; }
    bool operator!=(const GfxDeviceAllocator&) const { return false; }
};

enum class GfxDoubleCacheConcurrencyPolicy
{
    LocklessGet,
    LockedGet,
};

template<typename Key, typename Value, GfxDoubleCacheConcurrencyPolicy Policy = GfxDoubleCacheConcurrencyPolicy::LocklessGet,
    typename Generator = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>>
class GfxDoubleCache
{
public:
    typedef google::dense_hash_map<Key, Value*, GfxGenericHash<Key>, GfxBytewiseEqual<Key>, GfxDeviceAllocator<std::pair<const Key, Value*>>> Table;
    static constexpr size_t kMinimumBuckets = 32;

    GfxDoubleCache() { m_Table.store(NewTable(), std::memory_order_release); }
    ~GfxDoubleCache()
    {
        FreeTable(m_Table.load(std::memory_order_relaxed));
        FreeRetired();
    }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    static constexpr bool kLockless = Policy == GfxDoubleCacheConcurrencyPolicy::LocklessGet;

    // The value for the key, created through creator(key) the first time. A key whose
    // creation gave null keeps null and is never created again. The creator runs under the
    // writer lock, so a key is created once however many threads ask for it; it must not
    // use the same cache.
    template<typename Creator>
    Value* Get(const Key& key, Creator&& creator)
    {
        if (Value* value = FindNonNull(key))
            return value;
        WriterLock lock(*this);
        Table* table = m_Table.load(std::memory_order_relaxed);
        typename Table::const_iterator existing = table->find(key);
        if (existing != table->end())
            return existing->second;  // another thread created it meanwhile (or it is null)
        Value* value = creator(key);
        InsertLocked(table, key, value);
        return value;
    }

    // Adds the pair when the key is absent; a present key keeps its value.
    void Insert(const Key& key, Value* value)
    {
        WriterLock lock(*this);
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table->find(key) == table->end())
            InsertLocked(table, key, value);
    }

    // The stored value, or `fallback` when the key is absent or its value is null.
    Value* Find(const Key& key, Value* fallback = nullptr) const
    {
        Value* value = FindNonNull(key);
        return value != nullptr ? value : fallback;
    }

    // Removes the key and returns its value (null when absent). Under LocklessGet a reader
    // may still hold the value until the end of the next frame; the caller frees it no
    // sooner.
    Value* Erase(const Key& key)
    {
        WriterLock lock(*this);
        Table* table = m_Table.load(std::memory_order_relaxed);
        typename Table::iterator found = table->find(key);
        if (found == table->end())
            return nullptr;
        Value* value = found->second;
        if (!kLockless)
        {
            table->erase(found);
            return value;
        }
        // The copy keeps the bucket count; the next insertion's copy shrinks it.
        Table* next = NewTable(table->bucket_count());
        for (typename Table::const_iterator it = table->begin(); it != table->end(); ++it)
        {
            if (!GfxBytewiseEqual<Key>()(it->first, key))
                next->insert(*it);
        }
        m_Table.store(next, std::memory_order_release);
        RetireTable(table);
        return value;
    }

    // Frees every value with `release` and empties the table; only while no other thread
    // uses the cache (device destruction).
    template<typename Release>
    void ClearAndFreeValues(Release&& release)
    {
        WriterLock lock(*this);
        Table* table = m_Table.load(std::memory_order_relaxed);
        for (typename Table::iterator it = table->begin(); it != table->end(); ++it)
        {
            if (it->second != nullptr)
                release(it->second);
        }
        Table* old = m_Table.exchange(NewTable(), std::memory_order_acq_rel);
        FreeTable(old);
        FreeRetired();
    }

    // Empties the current table at once; only while no other thread uses the cache.
    void Clear()
    {
        WriterLock lock(*this);
        Table* old = m_Table.exchange(NewTable(), std::memory_order_acq_rel);
        FreeTable(old);
        FreeRetired();
    }

    size_t GetBucketCount() const { return m_Table.load(std::memory_order_acquire)->bucket_count(); }
    size_t GetSize() const { return m_Table.load(std::memory_order_acquire)->size(); }
    // The table a reader would probe now.
    const Table* GetCurrentTable() const { return m_Table.load(std::memory_order_acquire); }
    size_t GetRetiredCount() const { return m_RetiredCount; }

private:
    class WriterLock
    {
    public:
        explicit WriterLock(GfxDoubleCache& cache) : m_Cache(cache)
        {
            if (kLockless)
                m_Cache.m_Mutex.Lock();
            else
                m_Cache.m_ReadWriteLock.WriteLock();
        }
        ~WriterLock()
        {
            if (kLockless)
                m_Cache.m_Mutex.Unlock();
            else
                m_Cache.m_ReadWriteLock.WriteUnlock();
        }
        WriterLock(const WriterLock&) = delete;
        WriterLock& operator=(const WriterLock&) = delete;

    private:
        GfxDoubleCache& m_Cache;
    };

    Value* FindNonNull(const Key& key) const
    {
        if (!kLockless)
            m_ReadWriteLock.ReadLock();
        Value* value = nullptr;
        const Table* table = m_Table.load(std::memory_order_acquire);
        // An empty table reports every key absent without hashing it.
        if (table->size() != 0)
        {
            typename Table::const_iterator found = table->find(key);
            if (found != table->end())
                value = __atomic_load_n(&found->second, __ATOMIC_ACQUIRE);
        }
        if (!kLockless)
            m_ReadWriteLock.ReadUnlock();
        return value;
    }

    void InsertLocked(Table* table, const Key& key, Value* value)
    {
        if (!kLockless)
        {
            // Readers are shut out, so the table grows (or shrinks) in place.
            table->insert(std::make_pair(key, value));
            return;
        }
        // A published table is never written again: readers probe it without a lock, so
        // the new entry goes into a copy, which follows the growth rule as it fills.
        Table* next = NuvroNew<Table>(kMemGfxDevice, *table);
        next->insert(std::make_pair(key, value));
        m_Table.store(next, std::memory_order_release);
        RetireTable(table);
    }

    // Frees a replaced table at the second end-of-frame trigger after its replacement.
    class DelayedDeletor : public EndOfFrameCallback
    {
    public:
        explicit DelayedDeletor(Table* table) : m_Object(table) {}
        void Invoke() override
        {
            FreeTable(m_Object);
            NuvroDelete(this, kMemGfxDevice);
        }

    private:
        Table* m_Object;
    };

    struct Retired
    {
        Table* table;
        Retired* next;
    };

    // A table of `buckets` buckets (a power of two, at least 32).
    static Table* NewTable(size_t buckets = kMinimumBuckets)
    {
        Table* table = NuvroNew<Table>(kMemGfxDevice, buckets / 2 - 1);
        table->set_empty_key(Generator::Empty());
        table->set_deleted_key(Generator::Deleted());
        return table;
    }
    static void FreeTable(Table* table) { NuvroDelete(table, kMemGfxDevice); }

    void RetireTable(Table* table)
    {
        GfxDeviceServices& services = GetGfxDeviceServices();
        if (services.registerEndOfFrameCallback != nullptr)
        {
            services.registerEndOfFrameCallback(NuvroNew<DelayedDeletor>(kMemGfxDevice, table), true);
            return;
        }
        // Without an end-of-frame trigger the old tables live as long as the cache.
        m_Retired = NuvroNew<Retired>(kMemGfxDevice, Retired{table, m_Retired});
        ++m_RetiredCount;
    }
    void FreeRetired()
    {
        while (m_Retired != nullptr)
        {
            Retired* next = m_Retired->next;
            FreeTable(m_Retired->table);
            NuvroDelete(m_Retired, kMemGfxDevice);
            m_Retired = next;
        }
        m_RetiredCount = 0;
    }

    std::atomic<Table*> m_Table{nullptr};
    Mutex m_Mutex;
    mutable ReadWriteLock m_ReadWriteLock;
    Retired* m_Retired = nullptr;
    size_t m_RetiredCount = 0;
};
