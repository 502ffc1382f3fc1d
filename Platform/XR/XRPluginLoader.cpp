#include "Platform/XR/XRPluginLoader.h"

#include <map>
#include <string>

namespace
{
std::map<std::string, XRPluginLoadFunction>& Loaders()
{
    static std::map<std::string, XRPluginLoadFunction> loaders;
    return loaders;
}
} // namespace

void RegisterXRPluginLoader(const char* name, XRPluginLoadFunction load)
{
    if (name == nullptr)
        return;
    if (load == nullptr)
        Loaders().erase(name);
    else
        Loaders()[name] = load;
}

bool LoadXRPluginClass(const char* name)
{
    if (name == nullptr)
        return false;
    const auto found = Loaders().find(name);
    return found != Loaders().end() && found->second();
}

void ResetXRPluginLoaders()
{
    Loaders().clear();
}
