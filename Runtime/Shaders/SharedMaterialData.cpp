#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>

#include "Runtime/Memory/MemoryManager.h"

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

void SharedMaterialData::Destroy(SharedMaterialData* data)
{
    delete data;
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
