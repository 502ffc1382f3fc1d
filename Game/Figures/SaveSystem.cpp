#include "Game/Figures/SaveSystem.h"

namespace Game::Figures
{
namespace
{
SaveSystem* s_InstalledSaveSystem = nullptr;
}

int32_t SaveSystem::GetIntOrDefault(const std::string& key, int32_t defaultValue)
{
    return s_InstalledSaveSystem != nullptr ? s_InstalledSaveSystem->ReadInt(key, defaultValue) : defaultValue;
}

void SaveSystem::SetInt(const std::string& key, int32_t value)
{
    if (s_InstalledSaveSystem != nullptr)
        s_InstalledSaveSystem->WriteInt(key, value);
}

bool SaveSystem::HasKey(const std::string& key)
{
    return s_InstalledSaveSystem != nullptr && s_InstalledSaveSystem->ContainsKey(key);
}

std::string SaveSystem::GetString(const std::string& key, const std::string& defaultValue)
{
    return s_InstalledSaveSystem != nullptr ? s_InstalledSaveSystem->ReadString(key, defaultValue) : defaultValue;
}

void SaveSystem::SetString(const std::string& key, const std::string& value, bool flag)
{
    if (s_InstalledSaveSystem != nullptr)
        s_InstalledSaveSystem->WriteString(key, value, flag);
}

void SaveSystem::Save()
{
    if (s_InstalledSaveSystem != nullptr)
        s_InstalledSaveSystem->WriteAll();
}

SaveSystem* SaveSystem::Installed()
{
    return s_InstalledSaveSystem;
}

void SaveSystem::Install(SaveSystem* store)
{
    s_InstalledSaveSystem = store;
}
} // namespace Game::Figures
