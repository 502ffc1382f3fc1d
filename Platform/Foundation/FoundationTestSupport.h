#pragma once
// Test support: a fresh HOME and a fresh application bundle folder for each test, with
// the Foundation stand-in's caches forgotten.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/TestSupport/TestEnvironment.h"

class FoundationTestFolders
{
public:
    // Creates the folders and points HOME, the main bundle and the user defaults at them.
    FoundationTestFolders()
    {
        const char* home = std::getenv("HOME");
        m_HadHome = home != nullptr;
        if (home != nullptr)
            m_PreviousHome = home;
        m_Home = TestEnvironment::MakeTempFolder("home");
        m_Bundle = TestEnvironment::MakeTempFolder("bundle") + "/Game.app";
        mkdir(m_Bundle.c_str(), 0755);
        setenv("HOME", m_Home.c_str(), 1);
        NSBundle::SetMainBundlePath(m_Bundle);
        NSUserDefaults::resetStandardUserDefaults();
    }
    // Restores HOME and the default bundle; the folders are left to the test root.
    ~FoundationTestFolders()
    {
        NSUserDefaults::resetStandardUserDefaults();
        NSBundle::SetMainBundlePath("");
        if (m_HadHome)
            setenv("HOME", m_PreviousHome.c_str(), 1);
        else
            unsetenv("HOME");
    }
    FoundationTestFolders(const FoundationTestFolders&) = delete;
    FoundationTestFolders& operator=(const FoundationTestFolders&) = delete;

    const std::string& Home() const { return m_Home; }
    const std::string& Bundle() const { return m_Bundle; }

    // Writes a file below the bundle, parent folders created.
    void WriteBundleFile(const std::string& relativePath, const std::string& bytes) const
    {
        const std::string path = m_Bundle + "/" + relativePath;
        for (size_t slash = path.find('/', m_Bundle.size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0755);
        WriteFile(path, bytes);
    }
    // The Info file of the bundle as an XML property list of string values.
    void WriteInfo(std::initializer_list<std::pair<const char*, const char*>> entries) const
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& entry : entries)
            xml += std::string("  <key>") + entry.first + "</key>\n  <string>" + entry.second + "</string>\n";
        xml += "</dict>\n</plist>\n";
        WriteBundleFile("Info.plist", xml);
        NSBundle::SetMainBundlePath(m_Bundle);
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static bool ReadFile(const std::string& path, std::string& outBytes)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream buffer;
        buffer << in.rdbuf();
        outBytes = buffer.str();
        return true;
    }
    static bool FileExists(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

private:
    std::string m_Home;
    std::string m_Bundle;
    std::string m_PreviousHome;
    bool m_HadHome = false;
};
