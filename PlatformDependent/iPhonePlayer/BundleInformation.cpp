/*
 * Answers the engine's questions about the application from the main bundle and the loader, with
 * the string conversions both sides share. Values pass through ToEngineString, which turns a
 * missing or non-string object into "", so the readers need no checks of their own. The bundle
 * readers also serve as the callbacks that the engine's application information calls once they
 * are installed.
 */
#include "PlatformDependent/iPhonePlayer/BundleInformation.h"

#include "Platform/Darwin/Dyld.h"
#include "Platform/Foundation/NSBundle.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
// Built from pointer and size, so the length does not depend on a terminating null.
core::string ToEngineString(const std::string& text)
{
    return core::string(core::string_ref(text.data(), text.size()), kMemString);
}

core::string InfoString(const char* key)
{
    return ToEngineString(NSBundle::mainBundle().objectForInfoDictionaryKey(key));
}
} // namespace

core::string ReadBundleIdentifier()
{
    return ToEngineString(NSBundle::mainBundle().bundleIdentifier());
}

core::string ReadBundleBuildNumber()
{
    return InfoString("CFBundleVersion");
}

core::string ReadBundleReleaseNumber()
{
    // The fallback depends on the key being absent: with only a build number of "412" the release
    // is "412", but a short version that is no string gives "".
    FoundationObjectRef release = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (release != nullptr)
        return ToEngineString(release);
    return InfoString("CFBundleVersion");
}

void InstallBundleInformationCalls()
{
    SystemInformationCalls& calls = GetSystemInformationCalls();
    calls.getBundleIdentifier = &ReadBundleIdentifier;
    calls.getBundleVersion = &ReadBundleBuildNumber;
    calls.getBundleShortVersion = &ReadBundleReleaseNumber;
}

core::string GetExecutablePath()
{
    return ToEngineString(NSBundle::mainBundle().executablePath());
}

void GetLoadedLibraries(dynamic_array<core::string>& outNames)
{
    const core::string executable = GetExecutablePath();
    const uint32_t count = dyld::ImageCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* name = dyld::GetImageName(i);
        // The executable is recognized by its full path. Names are appended, so entries already in
        // the array stay.
        if (name == nullptr || executable == name)
            continue;
        outNames.push_back(core::string(name, kMemString));
    }
}

core::string ToEngineString(const FoundationObject* text)
{
    if (text == nullptr || !text->IsString())
        return core::string(kMemString);
    return ToEngineString(text->UTF8String());
}

// Goes through c_str(), so the text ends at its first null character.
NSStringRef ToNSString(const core::string& text)
{
    return ToNSStringFromUTF8(text.c_str());
}

NSStringRef ToNSStringFromUTF8(const char* text)
{
    NSStringRef made = FoundationObject::StringWithUTF8String(text);
    return made != nullptr ? made : FoundationObject::StringWithUTF8String("");
}
