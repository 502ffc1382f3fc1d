#pragma once
// The boot options that the file-system layer declares as boot parameters. Their
// values reach the options below through LoadFileSystemBootOptions or the setters;
// nothing in the engine acts on them yet (no web file system is built).
//
// The key options are secrets: they are kept in memory only, never logged or printed,
// and wiped when the options are reset.

#include "Runtime/Utilities/CoreString.h"

inline constexpr const char* kBootOptionHttpFileSystemEnable = "http-filesystem-enable";
inline constexpr const char* kBootOptionHttpFileSystemPrefix = "http-filesystem-prefix";
inline constexpr const char* kBootOptionHttpFileSystemApiKey = "http-filesystem-apikey";
inline constexpr const char* kBootOptionHttpFileSystemPubKey = "http-filesystem-pubkey";

class FileSystemBootOptions
{
public:
    FileSystemBootOptions() = default;
    FileSystemBootOptions(const FileSystemBootOptions&) = delete;
    FileSystemBootOptions& operator=(const FileSystemBootOptions&) = delete;
    ~FileSystemBootOptions() { Reset(); }

    bool GetHttpFileSystemEnable() const { return m_HttpFileSystemEnable; }
    const core::string& GetHttpFileSystemPrefix() const { return m_HttpFileSystemPrefix; }
    const core::string& GetHttpFileSystemApiKey() const { return m_HttpFileSystemApiKey; }
    const core::string& GetHttpFileSystemPubKey() const { return m_HttpFileSystemPubKey; }

    void SetHttpFileSystemEnable(bool enable) { m_HttpFileSystemEnable = enable; }
    void SetHttpFileSystemPrefix(const char* prefix);
    void SetHttpFileSystemApiKey(const char* key);
    void SetHttpFileSystemPubKey(const char* key);

    // Back to the defaults: disabled, every text empty.
    void Reset();

private:
    bool m_HttpFileSystemEnable = false;
    core::string m_HttpFileSystemPrefix{kMemFile};
    core::string m_HttpFileSystemApiKey{kMemFile};
    core::string m_HttpFileSystemPubKey{kMemFile};
};

// The process-wide options (defaults until the boot configuration sets them).
FileSystemBootOptions& GetFileSystemBootOptions();

// Reads the four boot parameters (bound to the global boot configuration) into the
// process-wide options; the start-up calls it once the boot configuration is loaded.
void LoadFileSystemBootOptions();
