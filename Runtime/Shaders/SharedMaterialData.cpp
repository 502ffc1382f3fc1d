#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Released copies waiting to be reused. Their last holders push from any thread; the
// main thread takes them when it copies. Beyond the pool's size a released copy is freed.
constexpr int kPooledRecordCapacity = 16;
SpinLock s_PoolLock;
SharedMaterialData* s_PooledRecords[kPooledRecordCapacity];
int s_PooledRecordCount = 0;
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
    {
        SpinLock::AutoLock lock(s_PoolLock);
        if (s_PooledRecordCount < kPooledRecordCapacity)
        {
            s_PooledRecords[s_PooledRecordCount++] = data;
            return;
        }
    }
    delete data;
}

SharedMaterialData* SharedMaterialData::CreateCopy(const SharedMaterialData& other)
{
    SharedMaterialData* record = nullptr;
    {
        SpinLock::AutoLock lock(s_PoolLock);
        // The most recently released first: its storage is the likeliest to be warm.
        for (int i = s_PooledRecordCount - 1; i >= 0; --i)
        {
            if (s_PooledRecords[i]->m_Label == other.m_Label)
            {
                record = s_PooledRecords[i];
                s_PooledRecords[i] = s_PooledRecords[--s_PooledRecordCount];
                break;
            }
        }
    }
    if (record == nullptr)
    {
        record = new SharedMaterialData(other);
        record->m_Destroy = &ReturnToPool;
        return record;
    }
    // The count reached zero in its last holder's release, which the pool's lock ordered
    // before this point: nobody else can see the record.
    record->m_RefCount.store(1, std::memory_order_relaxed);
    record->AssignContents(other);
    return record;
}

void SharedMaterialData::FreePooledRecords()
{
    SharedMaterialData* records[kPooledRecordCapacity];
    int count = 0;
    {
        SpinLock::AutoLock lock(s_PoolLock);
        count = s_PooledRecordCount;
        std::copy(s_PooledRecords, s_PooledRecords + count, records);
        s_PooledRecordCount = 0;
    }
    for (int i = 0; i < count; ++i)
        delete records[i];
}

int SharedMaterialData::GetPooledRecordCount()
{
    SpinLock::AutoLock lock(s_PoolLock);
    return s_PooledRecordCount;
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
