#pragma once
// The application's standard user defaults: a dictionary in memory, read from its file
// on first use and written back by synchronize (temporary file, then rename). A file
// that cannot be read is moved aside, never overwritten, and the store starts empty.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"

class NSUserDefaults
{
public:
    static NSUserDefaults& standardUserDefaults();
    // Forgets the store (tests, a new HOME): the next use reads the file again.
    static void resetStandardUserDefaults();

    FoundationObjectRef valueForKey(const std::string& key);
    void setInteger(int64_t value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void setObject(FoundationObjectRef value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // The keys of dictionaryRepresentation, in the order of allKeys.
    std::vector<std::string> dictionaryRepresentationKeys();
    // Writes the store when it changed; false when the file could not be written.
    bool synchronize();

    // The file of the store: "$HOME/Library/Preferences/<bundle identifier>.plist".
    std::string GetFilePath();
    // The reason the file could not be read (once; empty when it could), for the
    // caller to report.
    std::string TakeLoadError();
    // Where a damaged file was moved; empty when none was.
    std::string GetSetAsidePath();

private:
    void LoadLocked();

    std::mutex m_Mutex;
    bool m_Loaded = false;
    bool m_Dirty = false;
    // Set when a damaged file could not be moved aside: writing would destroy it.
    bool m_WriteRefused = false;
    std::string m_Path;
    std::string m_LoadError;
    std::string m_SetAsidePath;
    PropertyListDictionary m_Values;
};
