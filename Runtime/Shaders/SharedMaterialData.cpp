#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Released copies waiting to be reused, at most kPooledRecordCapacity in each of two
// stacks; beyond that a released copy is freed. The main thread makes the copies, and a
// copy it releases itself goes to a stack only it touches, without a lock: a material
// written while a draw on the main thread holds its record takes no atomic operation for
// the pool. Copies released on other threads go to a stack under a lock, which the main
// thread looks into only when its own stack has no record of the label and the other
// stack's count says it is not empty.
constexpr int kPooledRecordCapacity = 16;

struct RecordStack
{
    SharedMaterialData* records[kPooledRecordCapacity];
    int count = 0;

    bool Push(SharedMaterialData* record)
    {
        if (count == kPooledRecordCapacity)
            return false;
        records[count++] = record;
        return true;
    }
    // The most recently released record of the label first: its storage is the likeliest
    // to be warm.
    SharedMaterialData* Take(MemLabelId label)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (records[i]->GetMemoryLabel() == label)
            {
                SharedMaterialData* record = records[i];
                records[i] = records[--count];
                return record;
            }
        }
        return nullptr;
    }
    // Moves every record to out and empties the stack; returns how many there were.
    int TakeAll(SharedMaterialData** out)
    {
        const int taken = count;
        std::copy(records, records + taken, out);
        count = 0;
        return taken;
    }
};

RecordStack s_MainThreadRecords;
SpinLock s_OtherThreadsLock;
RecordStack s_OtherThreadsRecords;
// The other stack's count as its last change under the lock left it.
std::atomic<int> s_OtherThreadsRecordCount{0};
} // namespace

SharedMaterialData::SharedMaterialData(MemLabelId label) : properties(label), disabledPasses(label), tagOverrides(label), m_Label(label) {}

SharedMaterialData::SharedMaterialData(MemLabelId label, void (*destroy)(SharedMaterialData*)) : SharedMaterialData(label)
{
    m_Destroy = destroy;
}

SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : shader(other.shader), properties(other.m_Label, other.properties), keywords(other.keywords), shadowCasterKey(other.shadowCasterKey),
      stateKey(other.stateKey), flags(other.flags), ownerMaterial(other.ownerMaterial), disabledPasses(other.disabledPasses),
      tagOverrides(other.tagOverrides), m_Label(other.m_Label)
{
}

SharedMaterialData::~SharedMaterialData() = default;

void SharedMaterialData::AssignContents(const SharedMaterialData& other)
{
    shader = other.shader;
    properties = other.properties;
    keywords = other.keywords;
    shadowCasterKey = other.shadowCasterKey;
    stateKey = other.stateKey;
    flags = other.flags;
    ownerMaterial = other.ownerMaterial;
    disabledPasses.assign(other.disabledPasses.begin(), other.disabledPasses.end());
    tagOverrides.assign(other.tagOverrides.begin(), other.tagOverrides.end());
}

void SharedMaterialData::Destroy(SharedMaterialData* data)
{
    delete data;
}

void SharedMaterialData::ReturnToPool(SharedMaterialData* data)
{
    if (CurrentThreadIsMainThread())
    {
        if (s_MainThreadRecords.Push(data))
            return;
    }
    else
    {
        SpinLock::AutoLock lock(s_OtherThreadsLock);
        if (s_OtherThreadsRecords.Push(data))
        {
            s_OtherThreadsRecordCount.store(s_OtherThreadsRecords.count, std::memory_order_relaxed);
            return;
        }
    }
    delete data;
}

SharedMaterialData* SharedMaterialData::CreateCopy(const SharedMaterialData& other)
{
    const bool mainThread = CurrentThreadIsMainThread();
    SharedMaterialData* record = mainThread ? s_MainThreadRecords.Take(other.m_Label) : nullptr;
    if (record == nullptr && (!mainThread || s_OtherThreadsRecordCount.load(std::memory_order_relaxed) != 0))
    {
        SpinLock::AutoLock lock(s_OtherThreadsLock);
        record = s_OtherThreadsRecords.Take(other.m_Label);
        s_OtherThreadsRecordCount.store(s_OtherThreadsRecords.count, std::memory_order_relaxed);
    }
    if (record == nullptr)
    {
        record = new SharedMaterialData(other);
        record->m_Destroy = &ReturnToPool;
        return record;
    }
    // The count reached zero in its last holder's release, which either ran on this
    // thread or was ordered before this point by the lock: nobody else can see the record.
    record->m_RefCount.store(1, std::memory_order_relaxed);
    record->AssignContents(other);
    return record;
}

void SharedMaterialData::FreePooledRecords()
{
    SharedMaterialData* records[2 * kPooledRecordCapacity];
    int count = 0;
    if (CurrentThreadIsMainThread())
        count = s_MainThreadRecords.TakeAll(records);
    {
        SpinLock::AutoLock lock(s_OtherThreadsLock);
        count += s_OtherThreadsRecords.TakeAll(records + count);
        s_OtherThreadsRecordCount.store(0, std::memory_order_relaxed);
    }
    for (int i = 0; i < count; ++i)
        delete records[i];
}

int SharedMaterialData::GetPooledRecordCount()
{
    SpinLock::AutoLock lock(s_OtherThreadsLock);
    return (CurrentThreadIsMainThread() ? s_MainThreadRecords.count : 0) + s_OtherThreadsRecords.count;
}

void* SharedMaterialData::operator new(size_t size)
{
    return AllocateLabeled(size, kMemMaterial, alignof(SharedMaterialData) > kDefaultMemoryAlignment ? alignof(SharedMaterialData) : kDefaultMemoryAlignment,
                           __FILE__, __LINE__);
}

void SharedMaterialData::operator delete(void* memory)
{
    FreeLabeled(memory, kMemMaterial);
}

namespace
{
bool TagOverrideLess(const SharedMaterialData::TagOverride& entry, int32_t tag)
{
    return entry.first < tag;
}
} // namespace

void SharedMaterialData::SetTagOverride(int32_t tag, int32_t value)
{
    auto found = std::lower_bound(tagOverrides.begin(), tagOverrides.end(), tag, &TagOverrideLess);
    const bool present = found != tagOverrides.end() && found->first == tag;
    if (value <= 0)
    {
        if (present)
            tagOverrides.erase(found);
        return;
    }
    if (present)
        found->second = value;
    else
        tagOverrides.insert(found, TagOverride(tag, value));
}

int32_t SharedMaterialData::GetTagOverride(int32_t tag) const
{
    auto found = std::lower_bound(tagOverrides.begin(), tagOverrides.end(), tag, &TagOverrideLess);
    return found != tagOverrides.end() && found->first == tag ? found->second : 0;
}
