/*
 * Stores the boot configuration as a linked list of keys, each with its own linked list of text
 * values, and fills it from a file and from process arguments. Loading reads the file into a
 * buffer, parses it into copied nodes and applies the arguments last, so that they win over the
 * file. If the file can't be opened, start-up falls back to the arguments alone. Typed parameters
 * look up the text and convert it on each read, so they see whatever the configuration holds at
 * that moment.
 */
#include "Runtime/Misc/BootConfig.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Each of these characters ends a line by itself. CR LF therefore counts as two ends, and the
// parser skips the second one as white space before the next entry.
bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsWhiteSpace(char c)
{
    return IsBlank(c) || IsLineEnd(c);
}

// The name is zero-terminated while the key carries a length. The zero test inside the loop stops
// at a shorter name, and the last test rejects a longer one: name "key2" against key "key" matches
// three characters, then finds '2' instead of the end.
bool KeyEquals(const char* name, core::string_ref key)
{
    size_t i = 0;
    for (; i < key.size(); ++i)
        if (name[i] == '\0' || ToLowerASCII(name[i]) != ToLowerASCII(key[i]))
            return false;
    return name[i] == '\0';
}

bool EqualsIgnoreCase(const char* a, const char* b)
{
    return StrICmp(a, b) == 0;
}

// Files below this size are read into a stack buffer.
constexpr size_t kStackReadLimit = 1999;

// Negative numbers have to stay values: "-5" and a lone "-" give false, "-k" gives true. An empty
// argument is a value too.
bool IsOptionArgument(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9');
}

// An option empties its key and the arguments after it refill it. With k holding A and B, the
// arguments "-k" "C" first clear both values and then add C. Null entries are skipped without
// changing the current key.
void ApplyArguments(BootConfigData& data, const char* const* arguments, int argumentCount)
{
    const char* lastKey = "";
    for (int i = 0; i < argumentCount; ++i)
    {
        const char* argument = arguments[i];
        if (argument == nullptr)
            continue;
        if (IsOptionArgument(argument))
        {
            lastKey = argument + 1;
            data.Set(lastKey, nullptr);
        }
        else
        {
            data.Append(lastKey, argument);
        }
    }
}

core::string_ref TrimTrailingBlanks(core::string_ref text)
{
    size_t length = text.size();
    while (length > 0 && IsBlank(text[length - 1]))
        --length;
    return text.substr(0, length);
}
}

BootConfigData::KeyNode* BootConfigData::FindKey(core::string_ref key) const
{
    for (KeyNode* node = m_FirstKey; node != nullptr; node = node->next)
        if (KeyEquals(node->name, key))
            return node;
    return nullptr;
}

// Returns null only when memory runs out, which callers have to check. An existing key keeps its
// first spelling, so "K=A" followed by "k=B" leaves one key named "K".
BootConfigData::KeyNode* BootConfigData::FindOrCreateKey(core::string_ref key)
{
    if (KeyNode* existing = FindKey(key))
        return existing;
    // Node and name share one block, so a single free releases both. A three-letter key takes the
    // node size plus 4 bytes, the last one for the terminator.
    KeyNode* node = static_cast<KeyNode*>(std::malloc(sizeof(KeyNode) + key.size() + 1));
    if (node == nullptr)
        return nullptr;
    node->next = nullptr;
    node->firstValue = nullptr;
    node->lastValue = nullptr;
    node->name = reinterpret_cast<char*>(node + 1);
    std::memcpy(node->name, key.data(), key.size());
    node->name[key.size()] = '\0';
    // New keys go to the tail, which keeps GetKeyName in insertion order.
    if (m_LastKey != nullptr)
        m_LastKey->next = node;
    else
        m_FirstKey = node;
    m_LastKey = node;
    return node;
}

// The value must not be null but needs no terminator, as one is added here. If the allocation
// fails, the list stays as it was.
void BootConfigData::AppendValue(KeyNode* node, const char* value, size_t length)
{
    ValueNode* valueNode = static_cast<ValueNode*>(std::malloc(sizeof(ValueNode) + length + 1));
    if (valueNode == nullptr)
        return;
    valueNode->next = nullptr;
    valueNode->text = reinterpret_cast<char*>(valueNode + 1);
    std::memcpy(valueNode->text, value, length);
    valueNode->text[length] = '\0';
    if (node->lastValue != nullptr)
        node->lastValue->next = valueNode;
    else
        node->firstValue = valueNode;
    node->lastValue = valueNode;
}

void BootConfigData::FreeValues(KeyNode* node)
{
    ValueNode* value = node->firstValue;
    while (value != nullptr)
    {
        // The link has to be read before the node that holds it is freed.
        ValueNode* next = value->next;
        std::free(value);
        value = next;
    }
    // Both ends are reset because AppendValue would otherwise link the next value to a freed node.
    // Pointers handed out earlier by GetValue for this key are invalid from here on.
    node->firstValue = nullptr;
    node->lastValue = nullptr;
}

bool BootConfigData::HasKey(const char* key) const
{
    return FindKey(key) != nullptr;
}

// Null can mean a missing key, a key without values or an index past the end; HasKey tells the
// first case from the others. The text belongs to the configuration and lasts until the key's
// values are replaced or cleared.
const char* BootConfigData::GetValue(const char* key, size_t index) const
{
    KeyNode* node = FindKey(key);
    if (node == nullptr)
        return nullptr;
    ValueNode* value = node->firstValue;
    for (size_t i = 0; value != nullptr && i < index; ++i)
        value = value->next;
    return value != nullptr ? value->text : nullptr;
}

size_t BootConfigData::GetValueCount(const char* key) const
{
    KeyNode* node = FindKey(key);
    size_t count = 0;
    if (node != nullptr)
        for (ValueNode* value = node->firstValue; value != nullptr; value = value->next)
            ++count;
    return count;
}

// A null value still creates the key. That differs from an empty text, which adds one value of
// length zero.
void BootConfigData::Append(core::string_ref key, const char* value, size_t valueLength)
{
    KeyNode* node = FindOrCreateKey(key);
    if (node != nullptr && value != nullptr)
        AppendValue(node, value, valueLength);
}

void BootConfigData::Append(const char* key, const char* value)
{
    Append(core::string_ref(key), value, value != nullptr ? std::strlen(value) : 0);
}

void BootConfigData::Set(const char* key, const char* value)
{
    KeyNode* node = FindOrCreateKey(key);
    if (node == nullptr)
        return;
    FreeValues(node);
    if (value != nullptr)
        AppendValue(node, value, std::strlen(value));
}

void BootConfigData::Clear()
{
    KeyNode* node = m_FirstKey;
    while (node != nullptr)
    {
        // The values hang off the key node, so they go first, and the next link is saved before
        // the node is freed.
        KeyNode* next = node->next;
        FreeValues(node);
        std::free(node);
        node = next;
    }
    // Resetting both ends leaves an empty configuration that can be filled again.
    m_FirstKey = nullptr;
    m_LastKey = nullptr;
}

size_t BootConfigData::GetKeyCount() const
{
    size_t count = 0;
    for (KeyNode* node = m_FirstKey; node != nullptr; node = node->next)
        ++count;
    return count;
}

const char* BootConfigData::GetKeyName(size_t index) const
{
    KeyNode* node = m_FirstKey;
    for (size_t i = 0; node != nullptr && i < index; ++i)
        node = node->next;
    return node != nullptr ? node->name : nullptr;
}

BootConfigData& GetBootConfig()
{
    // Constructed on the first call, so static parameters in other modules do not depend on
    // initialization order.
    static BootConfigData s_BootConfig;
    return s_BootConfig;
}

bool HasBootConfigKey(const char* key)
{
    return GetBootConfig().HasKey(key);
}

// Takes one entry per pass. For "key = a  value  " the key scan stops at '=', trimming gives
// "key", the blank after '=' is skipped, and the value becomes "a  value" with its inner blanks
// kept.
void ParseBootConfigText(BootConfigData& data, const char* const* arguments, int argumentCount, core::string_ref text)
{
    data.Clear();
    // The text ends at its first zero byte, as a file read into a terminated buffer does.
    text = text.substr(0, strnlen(text.data(), text.size()));

    size_t i = 0;
    const size_t end = text.size();
    while (true)
    {
        // Also consumes the line end at which the previous value stopped, along with empty lines
        // and indentation.
        while (i < end && IsWhiteSpace(text[i]))
            ++i;
        if (i == end)
            break;

        size_t keyStart = i;
        // Stops at the first '=', so a later one belongs to the value: "a=v=w" gives key "a" and
        // value "v=w".
        while (i < end && text[i] != '=' && !IsLineEnd(text[i]))
            ++i;
        core::string_ref key = TrimTrailingBlanks(text.substr(keyStart, i - keyStart));
        if (i == end)
        {
            data.Append(key, nullptr, 0);
            break;
        }
        if (text[i] != '=')
        {
            // A key alone on its line: the line end closes the entry with an empty
            // value, so the following line stays an entry of its own.
            data.Append(key, "", 0);
            ++i;
            continue;
        }
        ++i;
        // Skips blanks but not line ends. For "flag=" followed by a line "next=1", flag gets the
        // empty value and the next line remains an entry of its own.
        while (i < end && IsBlank(text[i]))
            ++i;
        size_t valueStart = i;
        while (i < end && !IsLineEnd(text[i]))
            ++i;
        core::string_ref value = TrimTrailingBlanks(text.substr(valueStart, i - valueStart));
        data.Append(key, value.data(), value.size());
    }

    // Has to come after the text, because an option drops the values the file gave its key.
    ApplyArguments(data, arguments, argumentCount);
}

// Returns true once the file could be opened. A file that can't be measured, or for which no
// buffer can be allocated, is parsed as empty text, so the arguments still apply.
bool LoadBootConfigFile(BootConfigData& data, const char* const* arguments, int argumentCount, const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;

    long measured = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        measured = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    size_t size = measured > 0 ? static_cast<size_t>(measured) : 0;

    char stackBuffer[kStackReadLimit + 1];
    char* buffer = stackBuffer;
    char* heapBuffer = nullptr;
    // A size of 1998 still uses the stack buffer, 1999 goes to the heap.
    if (size >= kStackReadLimit)
    {
        heapBuffer = static_cast<char*>(AllocateLabeledWithOptions(size + 1, kDefaultMemoryAlignment, kMemTempAlloc,
            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (heapBuffer != nullptr)
            buffer = heapBuffer;
        else
            size = 0;
    }
    size_t bytesRead = size > 0 ? std::fread(buffer, 1, size, file) : 0;
    std::fclose(file);

    // Passes the count actually read, so a short read never exposes unset buffer bytes. The parser
    // copies keys and values, which is why the buffer can be freed right afterwards.
    ParseBootConfigText(data, arguments, argumentCount, core::string_ref(buffer, bytesRead));
    if (heapBuffer != nullptr)
        FreeLabeled(heapBuffer, kMemTempAlloc);
    return true;
}

bool LoadBootConfig(const char* const* arguments, int argumentCount, const char* pathFormat, ...)
{
    va_list args;
    va_start(args, pathFormat);
    va_list measureArgs;
    // The first vsnprintf only measures and uses up its argument list, so it gets a copy and the
    // original stays usable for the real formatting.
    va_copy(measureArgs, args);
    int length = std::vsnprintf(nullptr, 0, pathFormat, measureArgs);
    va_end(measureArgs);
    if (length < 0)
    {
        va_end(args);
        return false;
    }
    core::string path(static_cast<size_t>(length), '\0', kMemTempAlloc);
    // The measured length leaves out the terminator, hence the extra one: bundle path "app" gives
    // "app/Data/boot.config", 20 characters written with a limit of 21.
    std::vsnprintf(&path[0], static_cast<size_t>(length) + 1, pathFormat, args);
    va_end(args);
    return LoadBootConfigFile(GetBootConfig(), arguments, argumentCount, path.c_str());
}

void InitBootConfigFromArguments(const char* const* arguments, int argumentCount)
{
    BootConfigData& data = GetBootConfig();
    // A failed load leaves old entries in place, so they must be removed here.
    data.Clear();
    ApplyArguments(data, arguments, argumentCount);
}

void InitializeBootConfig(const char* bundlePath, int argc, const char* const* argv)
{
    // Skips the program path, which would otherwise be stored as a value of the empty key. With
    // argc 3, two arguments remain; with argc 0 or 1, or a null argv, there are none.
    const char* const* arguments = argc > 1 && argv != nullptr ? argv + 1 : nullptr;
    int argumentCount = argc > 1 && argv != nullptr ? argc - 1 : 0;
    if (!LoadBootConfig(arguments, argumentCount, "%s/%s/%s", bundlePath, "Data", "boot.config"))
    {
        DebugStringToFile("no boot config - using default values", __FILE__, __LINE__, 0x200);
        InitBootConfigFromArguments(arguments, argumentCount);
    }
}

namespace BootConfig
{
// The key is tested first because GetValue returns null both for a missing key and for one without
// values. A bare "-headless" must read true, while a missing key gives the default. The same holds
// for an index past the last value of an existing key, which reads true.
template<>
bool Parameter<bool>::Get(size_t index) const
{
    const BootConfigData& data = Data();
    if (!data.HasKey(m_Key))
        return m_Default;
    const char* value = data.GetValue(m_Key, index);
    if (value == nullptr || value[0] == '\0')
        return true;
    if (EqualsIgnoreCase(value, "true") || EqualsIgnoreCase(value, "yes") || EqualsIgnoreCase(value, "1") || EqualsIgnoreCase(value, "on"))
        return true;
    if (EqualsIgnoreCase(value, "false") || EqualsIgnoreCase(value, "no") || EqualsIgnoreCase(value, "0") || EqualsIgnoreCase(value, "off"))
        return false;
    return m_Default;
}

// The scan needs only a leading number: "25abc" gives 25, while "abc" converts nothing and gives
// the default.
template<>
int32_t Parameter<int32_t>::Get(size_t index) const
{
    const char* value = Data().GetValue(m_Key, index);
    int parsed;
    if (value == nullptr || std::sscanf(value, "%d", &parsed) != 1)
        return m_Default;
    return parsed;
}

template<>
uint32_t Parameter<uint32_t>::Get(size_t index) const
{
    const char* value = Data().GetValue(m_Key, index);
    unsigned parsed;
    if (value == nullptr || std::sscanf(value, "%u", &parsed) != 1)
        return m_Default;
    return parsed;
}

// The default stands in only for a missing key. A key without a value at this index gives null
// even when a default is set, so callers have to handle null.
template<>
const char* Parameter<const char*>::Get(size_t index) const
{
    const BootConfigData& data = Data();
    if (!data.HasKey(m_Key))
        return m_Default;
    return data.GetValue(m_Key, index);
}
}

bool BootConfigDebuggerWaitsEnabled()
{
#if defined(NDEBUG)
    return false;
#else
    return true;
#endif
}

bool ShouldWaitForNativeDebugger()
{
    // The static holds just the key and the default. The value is looked up on each call, so a
    // configuration loaded later still counts.
    static const BootConfig::Parameter<bool> s_WaitForNativeDebugger("wait-for-native-debugger", false);
    return BootConfigDebuggerWaitsEnabled() && s_WaitForNativeDebugger;
}

bool ShouldWaitForManagedDebugger()
{
    static const BootConfig::Parameter<bool> s_WaitForManagedDebugger("wait-for-managed-debugger", false);
    if (!BootConfigDebuggerWaitsEnabled())
        return false;
    // The environment variable counts by its presence alone; its content is not looked at, so even
    // "0" asks for the wait.
    return s_WaitForManagedDebugger || std::getenv("NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr;
}
