#pragma once
// The boot options that the file-system layer declares. The boot configuration reads
// them at start-up and hands their values over through the setters below; nothing in
// the engine acts on them yet (no web file system is built).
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
