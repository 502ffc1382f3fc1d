#pragma once
// A hash cache whose lookups take no lock. Changes are serialised by a mutex; a new
// entry goes into a copy of the current table (grown when it passes half full), the copy
// is published and the old table stays readable until a delayed end-of-frame callback
// frees it, so a reader that fetched the old table finishes its probe safely.
//
// Keys are compared and hashed as raw bytes (xxHash32, seed 0x8f37154b); the byte
// patterns 0xFE (empty) and 0xFF (deleted) repeated over the key are reserved.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <sparsehash/dense_hash_map>

#include "Runtime/Concurrency/Mutex.h"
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
};

template<typename Key, typename Value, typename Generator = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>>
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

    // The value for the key, created through creator(key) the first time.
    template<typename Creator>
    Value* Get(const Key& key, Creator&& creator)
    {
        Table* table = m_Table.load(std::memory_order_acquire);
        typename Table::const_iterator found = table->find(key);
        if (found != table->end())
        {
            Value* value = __atomic_load_n(&found->second, __ATOMIC_ACQUIRE);
            if (value != nullptr)
                return value;
        }

        Mutex::AutoLock lock(m_Mutex);
        table = m_Table.load(std::memory_order_relaxed);
        typename Table::const_iterator existing = table->find(key);
        if (existing != table->end())
            return existing->second;  // another thread created it meanwhile (or it is null)
        // A published table is never written again: readers probe it without a lock, so
        // the new entry goes into a copy, which follows the growth rule as it fills.
        Value* value = creator(key);
        Table* next = NuvroNew<Table>(kMemGfxDevice, *table);
        next->insert(std::make_pair(key, value));
        m_Table.store(next, std::memory_order_release);
        RetireTable(table);
        return value;
    }

    // Empties the current table at once; only while no other thread uses the cache.
    void Clear()
    {
        Mutex::AutoLock lock(m_Mutex);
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

    static Table* NewTable()
    {
        Table* table = NuvroNew<Table>(kMemGfxDevice, kMinimumBuckets / 2 - 1);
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
    Retired* m_Retired = nullptr;
    size_t m_RetiredCount = 0;
};
