#pragma once
// What the engine's platform-independent code asks the device: the operating system and
// its version, the language, the font fallback names, the storage folders, backup
// exclusion and the advertising identifier. Most answers are read from the shell once
// and cached for the life of the process.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// "<system name> <system version>", e.g. "iOS 13.2.3".
core::string GetOperatingSystemString();
// major × 10000 + minor × 100 + patch of the system version (missing parts 0); cached
// once it is not 0.
int GetOSVersionNumber();
int OSVersionNumberOf(const char* version);
bool IsARKitLoaded();
// The machine's architecture name, "UNKNOWN" when there is none.
core::string GetProcessorTypeString();
int GetProcessorFrequencyMHz();
// The physical memory rounded up to a power of two, a quarter of it: the memory the
// graphics back ends take as the device's video memory.
int GetGraphicsMemorySizeMB();
int GraphicsMemorySizeMBOf(uint64_t physicalMemoryMB);

// The engine's language code of the user's first preferred language (42 when unknown);
// cached.
int GetSystemLanguage();
int SystemLanguageOfCode(const char* languageCode);
bool IsDeviceIPhone();

// The fallback font names, null-terminated; the default order puts the Japanese, both
// Chinese and the Korean faces first, Korean and Chinese users get their own faces first.
const char* const* GetFontFallbackList();
// The list for a preferred language (null for none); static storage.
const char* const* FontFallbackListForLanguage(const char* languageCode);

// The bundle's, Documents, Library and Caches folders; null when the system has none
// (asked again next time), else one copy kept for the life of the process.
const char* NuvroGetBundlePath();
const char* NuvroGetDocumentsPath();
const char* NuvroGetLibraryPath();
const char* NuvroGetCachesPath();

// Sets (exclude) or removes the attribute "com.apple.MobileBackup" (one byte 1); true
// when the system call succeeds.
bool NuvroSetExcludedFromBackup(const char* path, bool exclude);
// The file system's set-flags step: flags 1 and 8 both mean excluded from backup.
enum BackupFileFlags : uint32_t
{
    kBackupFlagDoNotBackup = 1,
    kBackupFlagExcludeFromCloud = 8,
};
bool ApplyBackupFileFlags(const char* path, uint32_t mask, uint32_t flags);

bool GetHideHomeButton();
int GetDeferSystemGesturesMode();

struct AdvertisingIdentifierInfo
{
    core::string identifier;
    bool trackingEnabled = false;
};
// Fills the identifier (empty when unavailable or while tracking is off) and the
// tracking flag; always true.
bool GetAdvertisingIdentifierInfo(AdvertisingIdentifierInfo& info);

// Makes the engine's system information answer for the device: processors, the clock,
// the folders and the advertising identifier.
void InstallDeviceSystemInformationCalls();

// Forgets the cached answers (tests stage several devices in one process).
void ResetPlatformServiceCaches();
