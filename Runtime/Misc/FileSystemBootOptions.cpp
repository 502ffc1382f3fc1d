/*
 * Moves four boot parameters into one process-wide options object and keeps its key texts from
 * outliving their use. The parameters are read by LoadFileSystemBootOptions, which passes each
 * value through the matching setter. Key setters and Reset share Wipe, so a replaced key is
 * overwritten, not just dropped.
 */
#include "Runtime/Misc/FileSystemBootOptions.h"

#include "Runtime/Misc/BootConfig.h"

namespace
{
BootConfig::Parameter<bool> s_HttpFileSystemEnable(kBootOptionHttpFileSystemEnable, false);
BootConfig::Parameter<const char*> s_HttpFileSystemPrefix(kBootOptionHttpFileSystemPrefix, "");
BootConfig::Parameter<const char*> s_HttpFileSystemApiKey(kBootOptionHttpFileSystemApiKey, "");
BootConfig::Parameter<const char*> s_HttpFileSystemPubKey(kBootOptionHttpFileSystemPubKey, "");

// The volatile writes keep the compiler from dropping the zeroing as dead stores ahead of clear().
void Wipe(core::string& secret)
{
    // Overwrite before clearing so the key does not linger in freed memory.
    for (size_t i = 0; i < secret.size(); ++i)
        reinterpret_cast<volatile char*>(secret.data())[i] = '\0';
    secret.clear();
}

// Null leaves the secret empty. The value must not point into the secret's own text, which is
// wiped before the copy.
void AssignSecret(core::string& secret, const char* value)
{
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

// Built on the first call; its destructor runs Reset at exit, which wipes the keys.
FileSystemBootOptions& GetFileSystemBootOptions()
{
    static FileSystemBootOptions s_Options;
    return s_Options;
}

void LoadFileSystemBootOptions()
{
    FileSystemBootOptions& options = GetFileSystemBootOptions();
    options.SetHttpFileSystemEnable(s_HttpFileSystemEnable.Get());
    options.SetHttpFileSystemPrefix(s_HttpFileSystemPrefix.Get());
    options.SetHttpFileSystemApiKey(s_HttpFileSystemApiKey.Get());
    options.SetHttpFileSystemPubKey(s_HttpFileSystemPubKey.Get());
}
