#pragma once
// The application bundle: a folder with an "Info.plist" read once, and the running
// executable.

#include <mutex>
#include <string>

#include "Platform/Foundation/PropertyList.h"

class NSBundle
{
public:
    static NSBundle& mainBundle();
    // Names the main bundle's folder (the launch code, or a test); the Info file is read
    // again on next use. The empty path goes back to the executable's folder.
    static void SetMainBundlePath(const std::string& path);

    std::string bundlePath();
    // "CFBundleIdentifier" of the info dictionary; empty when it has none.
    std::string bundleIdentifier();
    std::string executablePath();
    // A top-level value of the Info file, nil when absent.
    FoundationObjectRef objectForInfoDictionaryKey(const std::string& key);
    PropertyListDictionary infoDictionary();

private:
    void LoadLocked();

    std::mutex m_Mutex;
    std::string m_Path;
    bool m_Loaded = false;
    PropertyListDictionary m_Info;
};
