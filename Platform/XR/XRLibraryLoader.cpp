#include "Platform/XR/XRLibraryLoader.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace
{
std::string s_Folder;

// A library name is a name: never a path that could leave the folder.
bool IsPlainName(const char* name)
{
    return name != nullptr && *name != '\0' && std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr && std::strstr(name, "..") == nullptr;
}
} // namespace

void SetXRLibraryFolder(const char* folder)
{
    s_Folder = folder != nullptr ? folder : "";
}

const char* GetXRLibraryFolder()
{
    return s_Folder.c_str();
}

void* OpenXRLibrary(const char* name, PluginInterfaceRegistry* registry)
{
    if (s_Folder.empty() || !IsPlainName(name))
        return nullptr;
    const std::string path = s_Folder + "/lib" + name + ".so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    typedef void (*PluginLoad)(PluginInterfaceRegistry* registry);
    PluginLoad load = reinterpret_cast<PluginLoad>(dlsym(library, "XRPluginLoad"));
    if (load == nullptr)
    {
        // Not a plug-in: nothing of it is kept.
        dlclose(library);
        return nullptr;
    }
    load(registry);
    return library;
}

void* FindXRLibrarySymbol(void* library, const char* symbol)
{
    return library != nullptr && symbol != nullptr ? dlsym(library, symbol) : nullptr;
}
