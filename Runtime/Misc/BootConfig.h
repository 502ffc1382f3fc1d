#pragma once
// The boot configuration: keys with lists of text values, loaded from "boot.config"
// before anything else starts, with the process arguments applied on top.
//
// File syntax, one entry per line (line ends: CR, LF, vertical tab, form feed):
//   key = value      blanks around the key and the value are dropped; "=" inside the
//                    value stays; a key on several lines collects several values
//   key              a key alone on its line gets the empty value; at the very end of
//                    the text it gets no value
// Arguments: "-name" (a dash not followed by a digit) replaces all values of the key
// "name"; every other argument is appended to the last named key (the empty key
// before the first one). Keys compare ASCII case-insensitively.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class BootConfigData
{
public:
    BootConfigData() = default;
    ~BootConfigData() { Clear(); }
    BootConfigData(const BootConfigData&) = delete;
    BootConfigData& operator=(const BootConfigData&) = delete;

    bool HasKey(const char* key) const;
    // The index-th value of the key, or null when the key is missing or has fewer values.
    const char* GetValue(const char* key, size_t index = 0) const;
    size_t GetValueCount(const char* key) const;
    // Creates the key when missing; a non-null value is added at the end of its list.
    void Append(const char* key, const char* value);
    void Append(core::string_ref key, const char* value, size_t valueLength);
    // Creates the key when missing and replaces its values by the value (none when null).
    void Set(const char* key, const char* value);
    void Clear();

    size_t GetKeyCount() const;
    // The name of the index-th key in insertion order, or null.
    const char* GetKeyName(size_t index) const;

private:
    struct ValueNode
    {
        ValueNode* next;
        char* text;  // stored inline after the node
    };
    struct KeyNode
    {
        KeyNode* next;
        ValueNode* firstValue;
        ValueNode* lastValue;
        char* name;  // stored inline after the node
    };

    KeyNode* FindKey(core::string_ref key) const;
    KeyNode* FindOrCreateKey(core::string_ref key);
    static void AppendValue(KeyNode* node, const char* value, size_t length);
    static void FreeValues(KeyNode* node);

    KeyNode* m_FirstKey = nullptr;
    KeyNode* m_LastKey = nullptr;
};

// The process-wide boot configuration.
BootConfigData& GetBootConfig();
bool HasBootConfigKey(const char* key);

// Clears the data, parses the text and then applies the arguments.
void ParseBootConfigText(BootConfigData& data, const char* const* arguments, int argumentCount, core::string_ref text);
// Reads the file whole and parses it with the arguments; false when it cannot be opened
// (the data is left unchanged then).
bool LoadBootConfigFile(BootConfigData& data, const char* const* arguments, int argumentCount, const char* path);
// Formats the path printf-style and loads that file into the global configuration.
bool LoadBootConfig(const char* const* arguments, int argumentCount, const char* pathFormat, ...) __attribute__((format(printf, 3, 4)));
// Clears the global configuration and applies the arguments only.
void InitBootConfigFromArguments(const char* const* arguments, int argumentCount);
// Start-up, with main's argc and argv: loads "<bundlePath>/Data/boot.config" with the
// arguments after the program path; when it is missing, warns "no boot config - using
// default values" and applies those arguments alone.
void InitializeBootConfig(const char* bundlePath, int argc, const char* const* argv);

namespace BootConfig
{
// A typed boot parameter, declared as a static object by the module that reads it.
// Reading converts the stored text; a missing key gives the default.
//   bool:   no value, "", "true", "yes", "1", "on" -> true; "false", "no", "0", "off" -> false
//           (ASCII case-insensitive); anything else -> the default
//   int32_t / uint32_t: sscanf "%d" / "%u"; no value or a failed scan -> the default
//   const char*: the value itself (null when the key has no value)
template<typename T>
class Parameter
{
public:
    Parameter(const char* key, T defaultValue, BootConfigData* data = nullptr)
        : m_Data(data), m_Key(key), m_Default(defaultValue)
    {
    }

    T Get(size_t index = 0) const;
    operator T() const { return Get(); }
    const char* GetKey() const { return m_Key; }
    T GetDefault() const { return m_Default; }

private:
    const BootConfigData& Data() const { return m_Data != nullptr ? *m_Data : GetBootConfig(); }

    BootConfigData* m_Data;
    const char* m_Key;
    T m_Default;
};

template<> bool Parameter<bool>::Get(size_t index) const;
template<> int32_t Parameter<int32_t>::Get(size_t index) const;
template<> uint32_t Parameter<uint32_t>::Get(size_t index) const;
template<> const char* Parameter<const char*>::Get(size_t index) const;
}

// Whether start-up should wait for a native or a script debugger to attach: the boot
// keys "wait-for-native-debugger" and "wait-for-managed-debugger" (the latter also the
// environment variable "NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER"). Release builds never wait.
bool ShouldWaitForNativeDebugger();
bool ShouldWaitForManagedDebugger();
// True in builds where the debugger-wait keys take effect.
bool BootConfigDebuggerWaitsEnabled();
