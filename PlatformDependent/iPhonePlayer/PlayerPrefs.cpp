#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include <cstring>

#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The defaults, after reporting once why their file could not be read.
NSUserDefaults& Defaults()
{
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    const std::string loadError = defaults.TakeLoadError();
    if (!loadError.empty())
        ErrorString(loadError.c_str());
    return defaults;
}

bool IsIntegerType(const char* type)
{
    return type[0] != 0 && std::strchr("cCiIsSlLqQ", type[0]) != nullptr;
}

bool IsFloatType(const char* type)
{
    return std::strcmp(type, "f") == 0 || std::strcmp(type, "d") == 0;
}
} // namespace

namespace PlayerPrefs
{
std::string MakeKey(const core::string& key)
{
    std::string made(key.c_str(), key.size());
    for (char& c : made)
        if (c == '@')
            c = '_';
    return made;
}

bool SetInt(const core::string& key, int value)
{
    Defaults().setInteger(value, MakeKey(key));
    return true;
}

bool SetFloat(const core::string& key, float value)
{
    Defaults().setFloat(value, MakeKey(key));
    return true;
}

bool SetString(const core::string& key, const core::string& value)
{
    // Text that is not UTF-8 makes no string: the entry is stored empty.
    NSStringRef text = FoundationObject::StringWithUTF8Bytes(value.c_str(), value.size());
    Defaults().setObject(text != nullptr ? text : FoundationObject::StringWithUTF8String(""), MakeKey(key));
    return true;
}

int GetInt(const core::string& key, int defaultValue)
{
    FoundationObjectRef value = Defaults().valueForKey(MakeKey(key));
    return value != nullptr && value->IsNumber() && IsIntegerType(value->objCType()) ? value->intValue() : defaultValue;
}

float GetFloat(const core::string& key, float defaultValue)
{
    FoundationObjectRef value = Defaults().valueForKey(MakeKey(key));
    return value != nullptr && value->IsNumber() && IsFloatType(value->objCType()) ? value->floatValue() : defaultValue;
}

core::string GetString(const core::string& key, const core::string& defaultValue)
{
    FoundationObjectRef value = Defaults().valueForKey(MakeKey(key));
    if (value != nullptr && value->IsString())
        return core::string(core::string_ref(value->UTF8String().data(), value->UTF8String().size()), kMemString);
    return core::string(defaultValue, kMemString);
}

bool HasKey(const core::string& key)
{
    return Defaults().valueForKey(MakeKey(key)) != nullptr;
}

void DeleteKey(const core::string& key)
{
    Defaults().removeObjectForKey(MakeKey(key));
}

void DeleteAll()
{
    NSUserDefaults& defaults = Defaults();
    for (const std::string& key : defaults.dictionaryRepresentationKeys())
        defaults.removeObjectForKey(key);
}

void Sync()
{
    NSUserDefaults& defaults = Defaults();
    if (!defaults.synchronize())
        ErrorString(("The player preferences could not be written to '" + defaults.GetFilePath() + "'.").c_str());
}
} // namespace PlayerPrefs
