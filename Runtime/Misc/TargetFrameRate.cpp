/*
 * Passes target frame rate changes on to an installed callback, keeps the data folder path once
 * computed, and defines the three application messages. The frame rate itself is stored elsewhere,
 * behind GetTargetFrameRateValue; only the callback and the cached path are held here, both as
 * static state.
 */
#include "Runtime/Misc/TargetFrameRate.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
void IgnoreFramerateChange(int32_t) {}

// Never null: the setter swaps null for the empty function, so SetTargetFrameRate can call it
// without a test.
FramerateChangeCallback s_FramerateChangeCallback = &IgnoreFramerateChange;
// Null means not computed yet.
core::string* s_DataFolder = nullptr;

void CleanupDataFolder(void*)
{
    ResetDataFolder();
}

StaticInitRegistration s_DataFolderCleanup(nullptr, &CleanupDataFolder, 0);

// The parameter record's address is fixed before the core types are registered.
EngineMessage s_OnApplicationPause("OnApplicationPause", EngineMessage::kSendToScripts, GetCoreValueType("bool"));
EngineMessage s_OnApplicationFocus("OnApplicationFocus", EngineMessage::kSendToScripts, GetCoreValueType("bool"));
EngineMessage s_OnApplicationQuit("OnApplicationQuit", EngineMessage::kSendToScripts);
} // namespace

void SetFramerateChangeCallback(FramerateChangeCallback callback)
{
    s_FramerateChangeCallback = callback != nullptr ? callback : &IgnoreFramerateChange;
}

void SetTargetFrameRate(int32_t framesPerSecond)
{
    SetTargetFrameRateValue(framesPerSecond);
    // Sends the stored value, read back after the set, so the callback and GetTargetFrameRate
    // report the same number.
    s_FramerateChangeCallback(GetTargetFrameRateValue());
}

int32_t GetTargetFrameRate()
{
    return GetTargetFrameRateValue();
}

core::string GetDataFolder()
{
    if (s_DataFolder == nullptr)
    {
        FileSystem* fileSystem = GetFileSystemPointer();
        const core::string application = fileSystem != nullptr ? fileSystem->GetApplicationFolder() : core::string(kMemString);
        s_DataFolder = NuvroNew<core::string>(kMemString, JoinPath(application, "Data"));
    }
    // Returned by value, so a caller's string stays valid after ResetDataFolder.
    return *s_DataFolder;
}

void ResetDataFolder()
{
    if (s_DataFolder != nullptr)
        NuvroDelete(s_DataFolder, kMemString);
    // Clearing the pointer makes a second reset harmless and lets the next GetDataFolder compute
    // the path again.
    s_DataFolder = nullptr;
}

const EngineMessage& GetOnApplicationPauseMessage()
{
    return s_OnApplicationPause;
}

const EngineMessage& GetOnApplicationFocusMessage()
{
    return s_OnApplicationFocus;
}

const EngineMessage& GetOnApplicationQuitMessage()
{
    return s_OnApplicationQuit;
}
