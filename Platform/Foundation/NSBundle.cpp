/*
 * Serves the main bundle's path and info dictionary from one process-wide object that loads on
 * first use. Readers of that state take the mutex and call LoadLocked; SetMainBundlePath drops the
 * loaded state so the next reader loads again.
 */
#include "Platform/Foundation/NSBundle.h"

#include <unistd.h>

#include <climits>

namespace
{
std::string RunningExecutable()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length; failure gives
    // the empty string.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
} // namespace

NSBundle& NSBundle::mainBundle()
{
    static NSBundle s_Main;
    return s_Main;
}

void NSBundle::SetMainBundlePath(const std::string& path)
{
    NSBundle& bundle = mainBundle();
    std::lock_guard<std::mutex> lock(bundle.m_Mutex);
    bundle.m_Path = path;
    bundle.m_Loaded = false;
    bundle.m_Info.clear();
}

void NSBundle::LoadLocked()
{
    if (m_Loaded)
        return;
    // Set before reading, so a missing or unreadable Info.plist is not tried again until
    // SetMainBundlePath is called.
    m_Loaded = true;
    if (m_Path.empty())
        m_Path = FolderOf(RunningExecutable());
    std::vector<char> bytes;
    std::string error;
    if (ReadWholeFile(m_Path + "/Info.plist", bytes, error) == kFileReadOK)
        ParsePropertyListDictionary(bytes.data(), bytes.size(), m_Info, error);
}

std::string NSBundle::bundlePath()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    return m_Path;
}

std::string NSBundle::bundleIdentifier()
{
    // No lock here: objectForInfoDictionaryKey takes m_Mutex, which is not recursive.
    FoundationObjectRef value = objectForInfoDictionaryKey("CFBundleIdentifier");
    return value != nullptr && value->IsString() ? value->UTF8String() : std::string();
}

std::string NSBundle::executablePath()
{
    return RunningExecutable();
}

FoundationObjectRef NSBundle::objectForInfoDictionaryKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    auto found = m_Info.find(key);
    return found != m_Info.end() ? found->second : nullptr;
}

PropertyListDictionary NSBundle::infoDictionary()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    // The copy is made under the lock, so a later reload leaves the caller's dictionary unchanged.
    return m_Info;
}
