#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/STLAllocator.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct NameRegistry
{
    std::map<const char*, int32_t, NameLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId> > ids;
    std::vector<const char*, stl_allocator<const char*, kMemShaderId> > dynamicNames;
};

NameRegistry* s_Names = nullptr;
SpinLock s_NamesLock;

const char* const kNoName = "<noninit>";

char* CopyName(const char* name)
{
    size_t length = std::strlen(name);
    char* copy = static_cast<char*>(AllocateLabeled(length + 1, kMemShader, 16, __FILE__, __LINE__));
    std::memcpy(copy, name, length + 1);
    return copy;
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
    char* copy = CopyName(name);
    SpinLock::AutoLock lock(s_NamesLock);
    if (s_Names == nullptr)
    {
        s_Names = NuvroNew<NameRegistry>(kMemShader);
        char* empty = CopyName("");
        s_Names->ids.emplace(empty, 0);
        s_Names->dynamicNames.push_back(empty);
    }
    auto found = s_Names->ids.find(copy);
    if (found != s_Names->ids.end())
    {
        FreeLabeled(copy, kMemShader);
        return found->second;
    }
    int32_t id = int32_t(s_Names->dynamicNames.size());
    s_Names->ids.emplace(copy, id);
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
    if (id < 0 || (uint32_t(id) & 0xC0000000u) != 0)
        return kNoName;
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
    for (const char* name : s_Names->dynamicNames)
        FreeLabeled(const_cast<char*>(name), kMemShader);
    NuvroDelete(s_Names, kMemShader);
    s_Names = nullptr;
}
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
