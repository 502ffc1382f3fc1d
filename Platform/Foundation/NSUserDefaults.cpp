/*
 * Keeps the preferences as a dictionary in one static object that is filled from a property list
 * file on first use. Accessors take the mutex and call LoadLocked, which does its work once until
 * the next reset. Changes stay in memory and mark the store dirty until synchronize writes them.
 * When a bad file can be neither read nor renamed, the store still works in memory but refuses to
 * write.
 */
#include "Platform/Foundation/NSUserDefaults.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/NSBundle.h"

namespace
{
std::string DefaultsFilePath()
{
    const char* home = std::getenv("HOME");
    std::string identifier = NSBundle::mainBundle().bundleIdentifier();
    // The identifier becomes a file name, so a slash, which would point into another folder, or a
    // leading dot selects the fixed name instead.
    if (identifier.empty() || identifier.find('/') != std::string::npos || identifier[0] == '.')
        identifier = "nuvro.player";
    return std::string(home != nullptr ? home : ".") + "/Library/Preferences/" + identifier + ".plist";
}

bool Exists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as a taken name.
    return lstat(path.c_str(), &info) == 0;
}

// The first free name of "<path>.corrupt", "<path>.corrupt.1", ...
std::string SetAsideName(const std::string& path)
{
    std::string candidate = path + ".corrupt";
    // With ".corrupt" and ".corrupt.1" taken, the loop stops at ".corrupt.2". The last name tried
    // is ".corrupt.999"; if that is taken too the answer is empty and the file stays where it is.
    for (int i = 1; Exists(candidate) && i < 1000; ++i)
        candidate = path + ".corrupt." + std::to_string(i);
    return Exists(candidate) ? std::string() : candidate;
}
} // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    static NSUserDefaults s_Standard;
    return s_Standard;
}

void NSUserDefaults::resetStandardUserDefaults()
{
    // The object is cleared in place, so references from standardUserDefaults stay valid; changes
    // not yet synchronized are lost.
    NSUserDefaults& defaults = standardUserDefaults();
    std::lock_guard<std::mutex> lock(defaults.m_Mutex);
    defaults.m_Loaded = false;
    defaults.m_Dirty = false;
    defaults.m_WriteRefused = false;
    defaults.m_Path.clear();
    defaults.m_LoadError.clear();
    defaults.m_SetAsidePath.clear();
    defaults.m_Values.clear();
}

// The caller must hold m_Mutex; locking it here again would deadlock, as std::mutex is not
// recursive.
void NSUserDefaults::LoadLocked()
{
    if (m_Loaded)
        return;
    // Set before the read, so a failed load is not repeated by each later call.
    m_Loaded = true;
    m_Path = DefaultsFilePath();
    std::vector<char> bytes;
    std::string reason;
    const FileReadResult read = ReadWholeFile(m_Path, bytes, reason);
    // A missing file is the normal first start: no load error is recorded and writing stays
    // allowed.
    if (read == kFileReadMissing)
        return;
    if (read == kFileReadOK && ParsePropertyListDictionary(bytes.data(), bytes.size(), m_Values, reason))
        return;

    // Unreadable: keep the file aside for the user, start empty.
    m_Values.clear();
    m_SetAsidePath = SetAsideName(m_Path);
    if (!m_SetAsidePath.empty() && std::rename(m_Path.c_str(), m_SetAsidePath.c_str()) == 0)
    {
        m_LoadError = "The preferences file '" + m_Path + "' could not be read (" + reason + "); it was kept as '" + m_SetAsidePath +
                      "' and the preferences start empty.";
        return;
    }
    // Nothing was moved, so GetSetAsidePath must not name a place.
    m_SetAsidePath.clear();
    m_WriteRefused = true;
    m_LoadError = "The preferences file '" + m_Path + "' could not be read (" + reason +
                  ") nor moved aside; the preferences start empty and will not be written over it.";
}

FoundationObjectRef NSUserDefaults::valueForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    auto found = m_Values.find(key);
    return found != m_Values.end() ? found->second : nullptr;
}

void NSUserDefaults::setInteger(int64_t value, const std::string& key)
{
    // No lock is taken here because setObject takes it.
    setObject(FoundationObject::NumberWithLongLong(value), key);
}

void NSUserDefaults::setFloat(float value, const std::string& key)
{
    setObject(FoundationObject::NumberWithFloat(value), key);
}

void NSUserDefaults::setObject(FoundationObjectRef value, const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    if (value == nullptr)
        m_Values.erase(key);
    else
        m_Values[key] = std::move(value);
    // Set even when a null value erased nothing or the value is unchanged, unlike
    // removeObjectForKey, which marks the store only if the key was there.
    m_Dirty = true;
}

void NSUserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    if (m_Values.erase(key) != 0)
        m_Dirty = true;
}

std::vector<std::string> NSUserDefaults::dictionaryRepresentationKeys()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    std::vector<std::string> keys;
    keys.reserve(m_Values.size());
    for (const auto& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    // Tested before the refusal, so an unchanged store reports success even when its file may not
    // be written.
    if (!m_Dirty)
        return true;
    if (m_WriteRefused)
        return false;
    std::string error;
    if (!WriteFileAtomically(m_Path, SerializePropertyListDictionary(m_Values), error))
        return false;
    // Reached only after a successful write; after a failure the store stays dirty and the next
    // call tries again.
    m_Dirty = false;
    return true;
}

std::string NSUserDefaults::GetFilePath()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    return m_Path;
}

std::string NSUserDefaults::TakeLoadError()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    std::string error;
    // The swap leaves m_LoadError empty, so the message is handed out once per failed load.
    error.swap(m_LoadError);
    return error;
}

std::string NSUserDefaults::GetSetAsidePath()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    return m_SetAsidePath;
}
