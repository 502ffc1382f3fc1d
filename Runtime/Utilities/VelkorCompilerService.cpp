#include "Runtime/Utilities/VelkorCompilerService.h"

#include <string>
#include <unordered_map>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/XXHash.h"

namespace
{
struct NameHash
{
    size_t operator()(const std::string& name) const { return ComputeXXHash32(name.data(), name.size(), 0x8f37154b); }
};

struct VelkorCompilerService
{
    explicit VelkorCompilerService(MemLabelId) { functions["velkor_abort"] = reinterpret_cast<void*>(&velkor_abort); }
    std::unordered_map<std::string, void*, NameHash> functions;
};

LazyStaticObject<VelkorCompilerService> s_Service(kMemManager, "Managers", "VelkorCompilerService");
} // namespace

void RegisterVelkorNativeFunction(const char* name, void* function)
{
    if (name == nullptr)
        return;
    s_Service->functions[name] = function;
}

void* LookupVelkorNativeFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto found = s_Service->functions.find(name);
    return found != s_Service->functions.end() ? found->second : nullptr;
}
