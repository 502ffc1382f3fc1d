#pragma once
// Facts about the application bundle and the running process, and the conversion of
// strings between the engine and the system. A fact the system lacks gives "".

#include "Platform/Foundation/FoundationObject.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

// The main bundle's identifier, "CFBundleVersion", and "CFBundleShortVersionString"
// (the "CFBundleVersion" value when the bundle has none).
core::string ReadBundleIdentifier();
core::string ReadBundleBuildNumber();
core::string ReadBundleReleaseNumber();
// Makes the engine's application information answer from the main bundle.
void InstallBundleInformationCalls();

core::string GetExecutablePath();
// The names of the images loaded in the process, in load order, without the executable.
void GetLoadedLibraries(dynamic_array<core::string>& outNames);

// The UTF-8 text of a string; "" for nil or an object that is no string.
core::string ToEngineString(const FoundationObject* text);
inline core::string ToEngineString(const NSStringRef& text)
{
    return ToEngineString(text.get());
}
NSStringRef ToNSString(const core::string& text);
// The empty string for null or for text that is not UTF-8; never nil.
NSStringRef ToNSStringFromUTF8(const char* text);
