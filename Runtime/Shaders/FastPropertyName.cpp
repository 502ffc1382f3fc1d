#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <vector>

#include <zlib.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/STLAllocator.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
struct NameRegistry
{
    std::map<const char*, int32_t, CStringLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId> > ids;
    std::vector<const char*, stl_allocator<const char*, kMemShaderId> > dynamicNames;
};

NameRegistry* s_Names = nullptr;
SpinLock s_NamesLock;

const char* const kNoName = "<noninit>";

constexpr uint32_t kKindMask = 0xC0000000u;
constexpr uint32_t kCrcMask = 0x0FFFFFFFu;

// Called with the write lock held. The registry is created on first use with the empty
// name as dynamic id 0, and makes sure the device's built-in tables are searchable.
void CreateRegistryLocked()
{
    if (s_Names != nullptr)
        return;
    InitBuiltinShaderParamNames();
    s_Names = NuvroNew<NameRegistry>(kMemShader);
    char* empty = DuplicateStringLabeled("", kMemShader, __FILE__, __LINE__);
    s_Names->ids.emplace(empty, 0);
    s_Names->dynamicNames.push_back(empty);
}

// Vector table first, then matrices, then textures; -1 for a name in none of them.
int32_t FindBuiltinId(const char* name)
{
    int index = 0;
    if (FindBuiltinVectorParam(name, &index))
        return int32_t(FastPropertyName::kBuiltinVectorBits | uint32_t(index));
    if (FindBuiltinCameraMatrixParam(name, &index))
        return int32_t(FastPropertyName::kBuiltinMatrixBits | uint32_t(index));
    if (FindBuiltinTextureName(name, &index))
        return int32_t(FastPropertyName::kBuiltinTextureBits | uint32_t(index));
    return FastPropertyName::kNone;
}

int32_t Intern(const char* name)
{
    {
        SpinLock::ReadAutoLock lock(s_NamesLock);
        if (s_Names != nullptr)
        {
            auto found = s_Names->ids.find(name);
            if (found != s_Names->ids.end())
                return found->second;
        }
    }
    {
        SpinLock::AutoLock lock(s_NamesLock);
        CreateRegistryLocked();
    }
    // The built-in tables are fixed once created, so they are searched without the lock.
    int32_t builtinId = FindBuiltinId(name);
    char* copy = DuplicateStringLabeled(name, kMemShader, __FILE__, __LINE__);
    SpinLock::AutoLock lock(s_NamesLock);
    CreateRegistryLocked();
    // The next dynamic id is the size of the dynamic-name array, so a name another thread
    // inserted meanwhile takes no id from the counter.
    int32_t id = builtinId != FastPropertyName::kNone ? builtinId : int32_t(s_Names->dynamicNames.size());
    auto inserted = s_Names->ids.emplace(copy, id);
    if (!inserted.second)
    {
        FreeLabeled(copy, kMemShader);
        return inserted.first->second;
    }
    if (builtinId == FastPropertyName::kNone)
        s_Names->dynamicNames.push_back(copy);
    return id;
}
}

namespace FastPropertyName
{
void Init(int32_t& id, const char* name)
{
    if (name == nullptr || std::strcmp(name, kNoName) == 0)
    {
        id = kNone;
        return;
    }
    id = Intern(name);
}

const char* GetName(int32_t id)
{
    if (id == kNone)
        return kNoName;
    uint32_t bits = uint32_t(id);
    int index = int(bits & ~kKindMask);
    switch (bits & kKindMask)
    {
    case kBuiltinVectorBits: return GetBuiltinVectorParamName(index);
    case kBuiltinMatrixBits: return GetBuiltinCameraMatrixParamName(index);
    case kBuiltinTextureBits: return GetBuiltinTextureName(index);
    default: break;
    }
    SpinLock::ReadAutoLock lock(s_NamesLock);
    if (s_Names == nullptr || size_t(id) >= s_Names->dynamicNames.size())
        return kNoName;
    return s_Names->dynamicNames[size_t(id)];
}

void CleanupRegistry()
{
    SpinLock::AutoLock lock(s_NamesLock);
    if (s_Names == nullptr)
        return;
    // The map holds every copy, built-in and dynamic; the array only repeats the dynamic ones.
    for (const auto& entry : s_Names->ids)
        FreeLabeled(const_cast<char*>(entry.first), kMemShader);
    NuvroDelete(s_Names, kMemShader);
    s_Names = nullptr;
}
}

int32_t FastPropertyName::FindByCRC(uint32_t crc)
{
    crc &= kCrcMask;
    int32_t result = kNone;
    SpinLock::ReadAutoLock lock(s_NamesLock);
    if (s_Names == nullptr)
        return result;
    for (const auto& entry : s_Names->ids)
    {
        if (ComputePropertyNameCRC(entry.first) == crc)
            result = entry.second;
    }
    return result;
}

uint32_t ComputePropertyNameCRC(const char* name)
{
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return uint32_t(crc) & kCrcMask;
}

int32_t GetPropertyNameID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

int32_t PropertyToIDFromScriptString(const uint16_t* units, size_t count)
{
    if (units == nullptr)
        return FastPropertyName::kNone;
    core::string name(kMemTempAlloc);
    name.resize(count * 4);
    size_t length = 0;
    ConvertUTF16ToUTF8(units, count, name.data(), &length);
    name.resize(length);
    return GetPropertyNameID(name.c_str());
}
