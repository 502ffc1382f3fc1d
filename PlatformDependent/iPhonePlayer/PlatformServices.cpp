/*
 * Answers the engine's questions about the device, mostly by asking the shell and converting what
 * it returns. The version, language and font list sit in atomics whose starting value means not
 * asked yet; two threads may both work one out, which costs only time. Folder paths go through
 * PathCache, which publishes one lasting copy. The small Device functions adapt these answers to
 * the engine's system information table, and the reset restores the starting values so that the
 * next question is asked anew.
 */
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include <sys/utsname.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/Darwin/Dyld.h"
#include "Platform/Darwin/ExtendedAttributes.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
std::atomic<int> s_OSVersionNumber{0};
// -1 and not 0 marks a language not yet read, because 0 is the number of "af" in the table below.
std::atomic<int> s_SystemLanguage{-1};
std::atomic<const char* const*> s_FontFallbackList{nullptr};

// Copies a reset dropped: still valid for the pointers handed out, and still owned.
std::mutex s_RetiredMutex;
// Never destroyed: the copies stay reachable to the end.
std::vector<const char*>& s_RetiredPaths = *new std::vector<const char*>();

struct PathCache
{
    std::atomic<const char*> path{nullptr};

    template <typename Compute>
    const char* Get(Compute compute)
    {
        if (const char* cached = path.load(std::memory_order_acquire))
            return cached;
        const std::string value = compute();
        if (value.empty())
            return nullptr;
        const char* copy = strdup(value.c_str());
        // Only the first thread to get here publishes its pointer; a failed exchange writes the
        // winner's into expected, so callers share one address. The strong form matters: a
        // spurious failure would leave expected null and return that.
        const char* expected = nullptr;
        if (!path.compare_exchange_strong(expected, copy, std::memory_order_acq_rel))
            return expected;
        return copy;
    }
};
PathCache s_BundlePath, s_DocumentsPath, s_LibraryPath, s_CachesPath;

struct LanguageCode
{
    const char code[3];
    int language;
};
// Searched from the top by the first two letters. Older and newer codes share a number: "iw" and
// "he" give 17, "in" and "id" 20. The Chinese variants 40 and 41 are not here, since two letters
// cannot tell them apart.
constexpr LanguageCode kLanguageCodes[] = {
    {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"hr", 31}, {"cs", 7}, {"da", 8},
    {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17},
    {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26},
    {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
    {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
constexpr int kUnknownLanguage = 42;

// The tail ends with nullptr, by which readers find the end of a list. The three lists differ only
// in the order of their first four names.
#define NUVRO_FALLBACK_TAIL ".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew", \
    "Kohinoor Devanagari", "Kohinoor Bangla", "Kohinoor Telugu", "Lao Sangam MN", "Geeza Pro", "Kailasa", ".PhoneFallback", ".LastResort", nullptr
const char* const kDefaultFallbacks[] = {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", NUVRO_FALLBACK_TAIL};
const char* const kKoreanFallbacks[] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", NUVRO_FALLBACK_TAIL};
const char* const kChineseFallbacks[] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo", NUVRO_FALLBACK_TAIL};
#undef NUVRO_FALLBACK_TAIL

const char* const kBackupAttribute = "com.apple.MobileBackup";

core::string TextOrEmpty(const char* text)
{
    return core::string(text != nullptr ? text : "", kMemString);
}

int DeviceProcessorCount()
{
    const int count = NuvroGetProcessorCount();
    return count > 0 ? count : 1;
}

core::string DeviceDocumentsDirectory()
{
    return TextOrEmpty(NuvroGetDocumentsPath());
}

core::string DeviceCachesDirectory()
{
    return TextOrEmpty(NuvroGetCachesPath());
}

core::string DeviceAdvertisingIdentifier()
{
    AdvertisingIdentifierInfo info;
    GetAdvertisingIdentifierInfo(info);
    return info.identifier;
}

bool DeviceAdvertisingTracking()
{
    return NuvroIsAdvertisingTrackingEnabled();
}
}

core::string GetOperatingSystemString()
{
    core::string text = TextOrEmpty(NuvroGetSystemName());
    text += ' ';
    text += TextOrEmpty(NuvroGetSystemVersion());
    return text;
}

// A missing part keeps its 0: "14" gives 140000 and "13.2" gives 130200; a fourth part is ignored.
// The test is for less than 1 because sscanf returns 0 for "beta" but the negative EOF for an
// empty string. Results compare in version order as long as minor and patch stay below 100.
int OSVersionNumberOf(const char* version)
{
    int major = 0, minor = 0, patch = 0;
    if (version == nullptr || sscanf(version, "%d.%d.%d\n", &major, &minor, &patch) < 1)
        return 0;
    return major * 10000 + minor * 100 + patch;
}

int GetOSVersionNumber()
{
    int cached = s_OSVersionNumber.load(std::memory_order_relaxed);
    if (cached == 0)
    {
        cached = OSVersionNumberOf(NuvroGetSystemVersion());
        s_OSVersionNumber.store(cached, std::memory_order_relaxed);
    }
    return cached;
}

bool IsARKitLoaded()
{
    const uint32_t count = dyld::ImageCount();
    for (uint32_t i = 1; i < count; ++i)
    {
        const char* name = dyld::GetImageName(i);
        if (name != nullptr && strstr(name, "ARKit") != nullptr)
            return true;
    }
    return false;
}

core::string GetProcessorTypeString()
{
    utsname names{};
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return core::string("UNKNOWN", kMemString);
    return core::string(names.machine, kMemString);
}

int GetProcessorFrequencyMHz()
{
    return 0;
}

// Rounds up, then divides: 2900 becomes 4096 and gives 1024, while an exact power such as 2048
// stays and gives 512. For 1 the integer division gives 0.
int GraphicsMemorySizeMBOf(uint64_t physicalMemoryMB)
{
    if (physicalMemoryMB == 0)
        return 0;
    uint64_t rounded = 1;
    // The bound of 2^40 ends the loop for huge inputs; without it the shift could push the single
    // bit out, and rounded would stay 0 for ever.
    while (rounded < physicalMemoryMB && rounded < (uint64_t(1) << 40))
        rounded <<= 1;
    return static_cast<int>(rounded / 4);
}

int GetGraphicsMemorySizeMB()
{
    return GraphicsMemorySizeMBOf(NuvroGetPhysicalMemoryMB());
}

int SystemLanguageOfCode(const char* code)
{
    if (code == nullptr)
        return kUnknownLanguage;
    // These prefixes must be tested before the table, whose "zh" entry would take them all and
    // answer 6. "zh-CN" matches none of them and does get 6.
    if (BeginsWith(code, "zh-Hans"))
        return 40;
    if (BeginsWith(code, "zh-Hant") || BeginsWith(code, "zh-HK") || BeginsWith(code, "zh-TW"))
        return 41;
    // The loop below reads two characters, so anything shorter must stop here.
    if (strlen(code) < 2)
        return kUnknownLanguage;
    for (const LanguageCode& entry : kLanguageCodes)
        if (code[0] == entry.code[0] && code[1] == entry.code[1])
            return entry.language;
    return kUnknownLanguage;
}

int GetSystemLanguage()
{
    int cached = s_SystemLanguage.load(std::memory_order_relaxed);
    if (cached < 0)
    {
        cached = SystemLanguageOfCode(NuvroGetPreferredLanguage());
        s_SystemLanguage.store(cached, std::memory_order_relaxed);
    }
    return cached;
}

bool IsDeviceIPhone()
{
    return NuvroDeviceIsIPhone();
}

const char* const* FontFallbackListForLanguage(const char* code)
{
    if (code != nullptr && BeginsWith(code, "ko"))
        return kKoreanFallbacks;
    if (code != nullptr && BeginsWith(code, "zh"))
        return kChineseFallbacks;
    return kDefaultFallbacks;
}

const char* const* GetFontFallbackList()
{
    const char* const* cached = s_FontFallbackList.load(std::memory_order_acquire);
    if (cached == nullptr)
    {
        cached = FontFallbackListForLanguage(NuvroGetPreferredLanguage());
        s_FontFallbackList.store(cached, std::memory_order_release);
    }
    return cached;
}

const char* NuvroGetBundlePath()
{
    return s_BundlePath.Get([] { return NSBundle::mainBundle().bundlePath(); });
}

const char* NuvroGetDocumentsPath()
{
    return s_DocumentsPath.Get([] { return NSSearchPathFirstUserDirectory(NSDocumentDirectory); });
}

const char* NuvroGetLibraryPath()
{
    return s_LibraryPath.Get([] { return NSSearchPathFirstUserDirectory(NSLibraryDirectory); });
}

const char* NuvroGetCachesPath()
{
    return s_CachesPath.Get([] { return NSSearchPathFirstUserDirectory(NSCachesDirectory); });
}

bool NuvroSetExcludedFromBackup(const char* path, bool exclude)
{
    if (exclude)
    {
        const uint8_t value = 1;
        return darwin::setxattr(path, kBackupAttribute, &value, sizeof(value), 0, 0) == 0;
    }
    // The system call treats removing an absent attribute as an error, so this answers false for a
    // file that was not excluded.
    return darwin::removexattr(path, kBackupAttribute, 0) == 0;
}

bool ApplyBackupFileFlags(const char* path, uint32_t mask, uint32_t flags)
{
    const uint32_t backupFlags = kBackupFlagDoNotBackup | kBackupFlagExcludeFromCloud;
    if ((mask & backupFlags) == 0)
        return true;
    // Clearing works only through flag 8 in the mask. Mask 1 with flags 0 falls through to true
    // and leaves the file as it was, mask 8 with flags 0 removes the attribute, and mask 1 with
    // flags 1 sets it.
    if ((mask & kBackupFlagExcludeFromCloud) != 0 || (flags & backupFlags) != 0)
        return NuvroSetExcludedFromBackup(path, (flags & backupFlags) != 0);
    return true;
}

bool GetHideHomeButton()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_HideHomeButton;
}

int GetDeferSystemGesturesMode()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->m_DeferSystemGesturesMode : 0;
}

bool GetAdvertisingIdentifierInfo(AdvertisingIdentifierInfo& info)
{
    info.trackingEnabled = NuvroIsAdvertisingTrackingEnabled();
    // While the user has tracking off, no identifier leaves the device, not even the
    // zeroed one the system answers.
    const char* identifier = info.trackingEnabled ? NuvroGetAdvertisingIdentifier() : nullptr;
    info.identifier = TextOrEmpty(identifier);
    return true;
}

void InstallDeviceSystemInformationCalls()
{
    SystemInformationCalls& calls = GetSystemInformationCalls();
    calls.getProcessorCount = &DeviceProcessorCount;
    calls.getElapsedSeconds = &GetElapsedSeconds;
    calls.getDocumentsDirectory = &DeviceDocumentsDirectory;
    calls.getCachesDirectory = &DeviceCachesDirectory;
    calls.getAdvertisingIdentifier = &DeviceAdvertisingIdentifier;
    calls.isAdvertisingTrackingEnabled = &DeviceAdvertisingTracking;
}

// The shell's device information has its own caches. After a change of device those must be
// dropped as well, before the next question, or the old answers would be cached here again.
void ResetPlatformServiceCaches()
{
    s_OSVersionNumber = 0;
    s_SystemLanguage = -1;
    s_FontFallbackList = nullptr;
    // The exchange hands each old pointer to one resetting thread, so none is retired twice, and
    // the lock is taken only when there is a pointer to add.
    for (PathCache* cache : {&s_BundlePath, &s_DocumentsPath, &s_LibraryPath, &s_CachesPath})
        if (const char* old = cache->path.exchange(nullptr))
        {
            std::lock_guard<std::mutex> lock(s_RetiredMutex);
            s_RetiredPaths.push_back(old);
        }
}
