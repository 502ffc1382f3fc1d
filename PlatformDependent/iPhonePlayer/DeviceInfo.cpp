/*
 * Answers questions about the device from UIKit, sysctl and the device profile, and keeps most
 * results in process-wide caches. The model name is the root of a chain: NuvroGetDeviceModel reads
 * it, NuvroDeviceGenerationOfModel turns it into a generation number, and the density, upside-down
 * and stylus answers follow from that number. The functions that take a model, a generation or
 * flags as an argument touch no cache, so they can be called with made-up values. Because cached
 * answers derive from one another, NuvroResetDeviceInfoCaches empties them together.
 */
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Darwin/NetworkReachability.h"
#include "Platform/Darwin/Sysctl.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Copies a reset dropped: still valid for the pointers handed out, and still owned.
std::mutex s_RetiredInfoMutex;
// Never destroyed: the copies stay reachable to the end.
std::vector<const char*>& s_RetiredInfo = *new std::vector<const char*>();

// A text cache: filled by the first computation that yields a text; the copy is never
// freed, so a pointer handed out stays valid for the life of the process.
struct TextCache
{
    std::atomic<const char*> text{nullptr};

    template <typename Compute>
    const char* Get(Compute compute)
    {
        // The acquire load pairs with the release half of the exchange below, so a thread that
        // sees the pointer also sees the finished characters.
        if (const char* cached = text.load(std::memory_order_acquire))
            return cached;
        const NSStringRef value = compute();
        // Null is not stored, so the next call computes again.
        if (value == nullptr)
            return nullptr;
        const char* copy = strdup(value->UTF8String().c_str());
        // Only an empty cache is filled. When another pointer is already there, the exchange fails
        // and writes that pointer into expected.
        const char* expected = nullptr;
        if (!text.compare_exchange_strong(expected, copy, std::memory_order_acq_rel))
            return expected;   // another thread filled it first; its equal copy wins
        return copy;
    }
    void Reset()
    {
        // Taking the pointer out in one step means two resets at once cannot both retire the same
        // copy.
        if (const char* old = text.exchange(nullptr))
        {
            std::lock_guard<std::mutex> lock(s_RetiredInfoMutex);
            s_RetiredInfo.push_back(old);
        }
    }
};

TextCache s_DeviceName, s_SystemName, s_SystemVersion, s_Model, s_VendorIdentifier, s_PreferredLanguage;
// The getter accepts only counts above 0, so both -1 and the 0 of a failed read mean "ask again".
std::atomic<int32_t> s_ProcessorCount{-1};
// 0 stands for "not computed" and for "unknown device" alike, so an unknown device is worked out
// anew at each call.
std::atomic<int32_t> s_Generation{0};
// Negative means not computed. 0 is a real answer, an unknown density, and is kept.
std::atomic<float> s_ScreenDPI{-1.0f};
// -1 not computed, 0 no, 1 yes.
std::atomic<int> s_IsIPhone{-1};
// The identifier from which the copy below was made, kept for comparison with the profile's
// current one.
std::string s_LastAdvertisingIdentifier;
const char* s_AdvertisingIdentifierCopy = nullptr;
bool s_GyroscopeUpdatesEnabled = false;
bool s_StylusPrecisionTouchesEnabled = false;

// The number after the comma, as atoi reads it (0 without one).
int ModelNumber(const char* model)
{
    // For "iPad7,11" the text after the comma is "11", so the result is 11 and not 1.
    const char* comma = strchr(model, ',');
    return comma != nullptr ? atoi(comma + 1) : 0;
}

NSStringRef ReadMachine()
{
    // The first call passes no buffer and only learns the size; the second fills a buffer of that
    // size.
    size_t length = 0;
    if (darwin::sysctlbyname("hw.machine", nullptr, &length, nullptr, 0) != 0)
        return nullptr;
    // The extra byte leaves room for a terminator at index length, even when the reported size
    // does not count one.
    std::string buffer(length + 1, '\0');
    if (darwin::sysctlbyname("hw.machine", buffer.data(), &length, nullptr, 0) != 0)
        return nullptr;
    buffer[length] = '\0';
    return FoundationObject::StringWithUTF8String(buffer.c_str());
}

// The advertising framework is found at run time; without it there is no manager.
bool HasAdvertisingManager()
{
    return GetDeviceProfile().adSupport;
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}
}

const char* NuvroGetDeviceName()
{
    return s_DeviceName.Get([] { return UIDevice::currentDevice().name(); });
}

const char* NuvroGetSystemName()
{
    return s_SystemName.Get([] { return UIDevice::currentDevice().systemName(); });
}

const char* NuvroGetSystemVersion()
{
    return s_SystemVersion.Get([] { return UIDevice::currentDevice().systemVersion(); });
}

const char* NuvroGetDeviceModel()
{
    return s_Model.Get(&ReadMachine);
}

int32_t NuvroGetProcessorCount()
{
    const int32_t cached = s_ProcessorCount.load(std::memory_order_relaxed);
    if (cached > 0)
        return cached;
    int32_t count = 0;
    size_t length = sizeof(count);
    if (darwin::sysctlbyname("hw.ncpu", &count, &length, nullptr, 0) != 0)
        count = 0;
    // Relaxed order is enough: the number guards no other data, and threads that compute it at
    // once store the same kind of answer.
    s_ProcessorCount.store(count, std::memory_order_relaxed);
    return count;
}

uint64_t NuvroGetPhysicalMemoryMB()
{
    return GetDeviceProfile().physicalMemoryMB;
}

const char* NuvroGetVendorIdentifier()
{
    return s_VendorIdentifier.Get([] { return UIDevice::currentDevice().identifierForVendor(); });
}

const char* NuvroGetAdvertisingIdentifier()
{
    if (!HasAdvertisingManager())
        return s_AdvertisingIdentifierCopy;
    const std::string& identifier = GetDeviceProfile().advertisingIdentifier;
    // The profile is read at every call, but a new copy is made only when the identifier differs,
    // so calls with an unchanged one return the same pointer.
    if (s_AdvertisingIdentifierCopy == nullptr || identifier != s_LastAdvertisingIdentifier)
    {
        s_LastAdvertisingIdentifier = identifier;
        free(const_cast<char*>(s_AdvertisingIdentifierCopy));
        s_AdvertisingIdentifierCopy = strdup(identifier.c_str());
    }
    return s_AdvertisingIdentifierCopy;
}

bool NuvroIsAdvertisingTrackingEnabled()
{
    return HasAdvertisingManager() && GetDeviceProfile().advertisingTracking;
}

const char* NuvroGetPreferredLanguage()
{
    return s_PreferredLanguage.Get([]() -> NSStringRef {
        const DeviceProfile& profile = GetDeviceProfile();
        // front() needs a non-empty list; the null returned here stays uncached, so a language
        // added later is found.
        if (profile.languages.empty())
            return nullptr;
        return FoundationObject::StringWithUTF8String(profile.languages.front().c_str());
    });
}

namespace
{
// Models whose generation is fixed by their name: `exact` rows name one model, the others
// a prefix. The first matching row wins.
struct ModelGeneration
{
    const char* model;
    // Set for "iPhone12,1", so that "iPhone12,10" does not match that row and falls through to
    // 10001.
    bool exact;
    int32_t generation;
};

// A row that ends in a comma covers a whole family. The comma belongs to the prefix: without it
// "iPhone3" would also match a name such as "iPhone30,1".
constexpr ModelGeneration kFixedGenerations[] = {
    {"iPhone2,1", true, 3},    {"iPhone3,", false, 8},    {"iPhone4,", false, 11},
    {"iPhone6,", false, 18},   {"iPhone7,2", false, 21},  {"iPhone7,1", false, 22},
    {"iPhone8,1", false, 25},  {"iPhone8,2", false, 26},  {"iPhone8,4", false, 29},
    {"iPhone9,1", false, 31},  {"iPhone9,3", false, 31},  {"iPhone9,2", false, 32},
    {"iPhone9,4", false, 32},  {"iPhone10,1", false, 37}, {"iPhone10,4", false, 37},
    {"iPhone10,2", false, 38}, {"iPhone10,5", false, 38}, {"iPhone10,3", false, 39},
    {"iPhone10,6", false, 39}, {"iPhone11,8", false, 42}, {"iPhone11,2", false, 40},
    {"iPhone11,4", false, 41}, {"iPhone11,6", false, 41}, {"iPhone12,1", true, 48},
    {"iPhone12,3", true, 49},  {"iPhone12,5", true, 50},  {"iPod4,1", true, 9},
    {"iPod5,", false, 14},     {"iPod7,", false, 33},
};
} // namespace

int32_t NuvroDeviceGenerationOfModel(const char* model)
{
    if (model == nullptr)
        return 0;
    for (const ModelGeneration& row : kFixedGenerations)
    {
        if (row.exact ? strcmp(model, row.model) == 0 : BeginsWith(model, row.model))
            return row.generation;
    }
    // The families below are split by the number after the comma. "iPhone5,2" gives n = 2 and so
    // 13, while "iPhone5,3" gives n = 3 and so 17.
    const int n = ModelNumber(model);
    if (BeginsWith(model, "iPhone5,"))
        return n < 3 ? 13 : 17;
    if (BeginsWith(model, "iPad2,"))
        return n <= 4 ? 10 : 15;
    if (BeginsWith(model, "iPad3,"))
        return n <= 3 ? 12 : 16;
    // "iPad4,7" has n = 7, past both limits, and gives 23.
    if (BeginsWith(model, "iPad4,"))
        return n <= 3 ? 19 : (n <= 6 ? 20 : 23);
    if (BeginsWith(model, "iPad5,"))
        return n == 1 || n == 2 ? 28 : 24;
    if (BeginsWith(model, "iPad6,"))
        return n == 7 || n == 8 ? 27 : (n == 3 || n == 4 ? 30 : 34);
    // "iPad7,5" gives 45; a number outside 1 to 6, as in "iPad7,11", gives 52.
    if (BeginsWith(model, "iPad7,"))
        return n == 1 || n == 2 ? 35 : (n == 3 || n == 4 ? 36 : (n == 5 || n == 6 ? 45 : 52));
    if (BeginsWith(model, "iPad8,"))
        return InRange(n, 1, 4) ? 43 : 44;
    // The bare prefixes have to come last, since they match the known models too. "iPad11,1" fits
    // no family above and ends here with 10002.
    if (BeginsWith(model, "iPhone"))
        return 10001;
    if (BeginsWith(model, "iPad"))
        return 10002;
    if (BeginsWith(model, "iPod"))
        return 10003;
    return 0;
}

int32_t NuvroGetDeviceGeneration()
{
    const int32_t cached = s_Generation.load(std::memory_order_relaxed);
    if (cached != 0)
        return cached;
    const int32_t generation = NuvroDeviceGenerationOfModel(NuvroGetDeviceModel());
    s_Generation.store(generation, std::memory_order_relaxed);
    return generation;
}

float NuvroScreenDPIOfGeneration(int32_t generation)
{
    // Each non-zero number that NuvroDeviceGenerationOfModel returns has a case here. A generation
    // added there needs one as well, or its density becomes 0.
    switch (generation)
    {
        case 3: case 15:
            return 163.0f;
        case 10:
            return 132.0f;
        case 12: case 16: case 19: case 24: case 27: case 30: case 34: case 35: case 36: case 43: case 44: case 45: case 10002:
            return 264.0f;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 25: case 28: case 29:
        case 31: case 33: case 37: case 42: case 48: case 52: case 10001: case 10003:
            return 326.0f;
        case 22: case 26: case 32: case 38:
            return 401.0f;
        case 39: case 40: case 41: case 49: case 50:
            return 458.0f;
        default:
            return 0.0f;
    }
}

float NuvroGetScreenDPI()
{
    const float cached = s_ScreenDPI.load(std::memory_order_relaxed);
    if (cached >= 0.0f)
        return cached;
    const float density = NuvroScreenDPIOfGeneration(NuvroGetDeviceGeneration());
    s_ScreenDPI.store(density, std::memory_order_relaxed);
    return density;
}

bool NuvroGenerationSupportsUpsideDown(int32_t generation)
{
    // Both ranges include their ends. Numbers outside them count as supporting it, among them 0
    // and the fallbacks 10001 to 10003.
    return !(InRange(generation, 39, 42) || InRange(generation, 48, 50));
}

bool NuvroDeviceSupportsUpsideDown()
{
    return NuvroGenerationSupportsUpsideDown(NuvroGetDeviceGeneration());
}

int32_t NuvroSupportedOrientationMask()
{
    // 30 is 2 + 4 + 8 + 16. 26 lacks the 4, which is 1 << 2, the upside-down portrait bit.
    return NuvroDeviceSupportsUpsideDown() ? 30 : 26;
}

bool NuvroGenerationSupportsStylus(int32_t generation)
{
    // By the model mapping these are iPad6,7 and 6,8 (27), iPad6,3 and 6,4 (30), iPad7,1 and 7,2
    // (35), and iPad7,3 and 7,4 (36).
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

bool NuvroDeviceSupportsStylus()
{
    return NuvroGenerationSupportsStylus(NuvroGetDeviceGeneration());
}

bool NuvroDisplayIsWideGamut()
{
    return UIScreen::mainScreen().displayGamut() == 1;
}

bool NuvroDeviceIsIPhone()
{
    int cached = s_IsIPhone.load(std::memory_order_relaxed);
    if (cached < 0)
    {
        const char* model = NuvroGetDeviceModel();
        cached = model != nullptr && BeginsWith(model, "iPhone") ? 1 : 0;
        s_IsIPhone.store(cached, std::memory_order_relaxed);
    }
    return cached == 1;
}

int32_t NuvroInternetReachabilityOfFlags(bool flagsRead, uint32_t flags)
{
    if (!flagsRead || (flags & darwin::kReachabilityReachable) == 0)
        return 0;
    const bool cellular = (flags & darwin::kReachabilityIsWWAN) != 0;
    // A connection that must first be established counts as none unless it is cellular: reachable
    // plus required gives 0, and with the WWAN flag added it gives 1.
    if ((flags & darwin::kReachabilityConnectionRequired) != 0 && !cellular)
        return 0;
    return cellular ? 1 : 2;
}

int32_t NuvroGetInternetReachability()
{
    // The zero address names no particular host, so the question is about connectivity in general.
    sockaddr_in anyAddress{};
    anyAddress.sin_family = AF_INET;
    uint32_t flags = 0;
    const bool read = darwin::GetReachabilityFlags(reinterpret_cast<const sockaddr*>(&anyAddress), &flags);
    return NuvroInternetReachabilityOfFlags(read, flags);
}

bool NuvroIsIdleTimerEnabled()
{
    // UIKit stores the opposite, "disabled", so this getter and the setter below both invert the
    // value.
    return !UIApplication::sharedApplication().isIdleTimerDisabled();
}

void NuvroSetIdleTimerEnabled(bool enabled)
{
    UIApplication::sharedApplication().setIdleTimerDisabled(!enabled);
}

bool NuvroUnhandledExceptionsAreFatal()
{
    return false;
}

void NuvroResetInputOptions()
{
    s_GyroscopeUpdatesEnabled = false;
    s_StylusPrecisionTouchesEnabled = false;
}

bool NuvroGyroscopeUpdatesEnabled()
{
    return s_GyroscopeUpdatesEnabled;
}

void NuvroSetGyroscopeUpdatesEnabled(bool enabled)
{
    s_GyroscopeUpdatesEnabled = enabled;
}

bool NuvroStylusPrecisionTouchesEnabled()
{
    return s_StylusPrecisionTouchesEnabled;
}

void NuvroResetDeviceInfoCaches()
{
    // The model text must be dropped along with the numbers below, which are derived from it. The
    // advertising identifier is not in the list because its getter compares it with the profile at
    // each call.
    for (TextCache* cache : {&s_DeviceName, &s_SystemName, &s_SystemVersion, &s_Model, &s_VendorIdentifier, &s_PreferredLanguage})
        cache->Reset();   // the old copies stay valid for pointers already handed out
    s_ProcessorCount = -1;
    s_Generation = 0;
    s_ScreenDPI = -1.0f;
    s_IsIPhone = -1;
}
