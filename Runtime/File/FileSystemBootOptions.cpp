/*
 * Stores the text options, treating the two keys as secrets: a key's old characters are
 * overwritten before a new value is taken or the options are reset. All callers share one options
 * object, created on first use.
 */
#include "Runtime/File/FileSystemBootOptions.h"

namespace
{
void Wipe(core::string& secret)
{
    // Overwrite before clearing so the key does not linger in freed memory.
    for (size_t i = 0; i < secret.size(); ++i)
        reinterpret_cast<volatile char*>(secret.data())[i] = '\0';
    secret.clear();
}

void AssignSecret(core::string& secret, const char* value)
{
    // The old key is wiped before value is read, so value must not point into secret itself. Null
    // leaves the key empty.
    Wipe(secret);
    if (value != nullptr)
        secret.assign(value);
}
}

void FileSystemBootOptions::SetHttpFileSystemPrefix(const char* prefix)
{
    m_HttpFileSystemPrefix.assign(prefix != nullptr ? prefix : "");
}

void FileSystemBootOptions::SetHttpFileSystemApiKey(const char* key)
{
    AssignSecret(m_HttpFileSystemApiKey, key);
}

void FileSystemBootOptions::SetHttpFileSystemPubKey(const char* key)
{
    AssignSecret(m_HttpFileSystemPubKey, key);
}

void FileSystemBootOptions::Reset()
{
    m_HttpFileSystemEnable = false;
    m_HttpFileSystemPrefix.clear();
    Wipe(m_HttpFileSystemApiKey);
    Wipe(m_HttpFileSystemPubKey);
}

FileSystemBootOptions& GetFileSystemBootOptions()
{
    static FileSystemBootOptions s_Options;
    return s_Options;
}
