/*
 * Converts script objects to JSON text and back, and exposes both directions to scripts as
 * internal calls. Writing runs the object through a JsonWriteTransfer; reading first builds a
 * JsonReadTransfer in temporary memory, then fills a new or an existing object from it and
 * destroys the reader. The reader parses inside the caller's string, so that string must stay
 * alive and untouched until DestroyReader. Failures travel as a filled error string, which
 * FromJson turns into an exception object and the internal call raises.
 */
#include "Modules/JSONSerialize/JsonUtility.h"

#include <cstring>
#include <new>

#include "Modules/JSONSerialize/JsonReadTransfer.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/JSONSerializeModule/JsonUtilityCalls.h"

namespace JsonUtility
{
namespace
{
// Indexed by the parser's error code, so the order must follow the rapidjson ParseErrorCode
// values: code 3, for instance, is "Invalid value.".
const char* const kJsonParseErrorTexts[] = {
    "No error.",
    "The document is empty.",
    "The document root must not follow by other values.",
    "Invalid value.",
    "Missing a name for object member.",
    "Missing a colon after a name of object member.",
    "Missing a comma or '}' after an object member.",
    "Missing a comma or ']' after an array element.",
    "Incorrect hex digit after \\u escape in string.",
    "The surrogate pair in string is invalid.",
    "Invalid escape character in string.",
    "Missing a closing quotation mark in string.",
    "Invalid encoding in string.",
    "Number too big to be stored in double.",
    "Miss fraction part in number.",
    "Miss exponent in number.",
    "Terminate parsing due to Handler error.",
    "Unspecific syntax error.",
};
constexpr int kJsonParseErrorCount = static_cast<int>(sizeof(kJsonParseErrorTexts) / sizeof(kJsonParseErrorTexts[0]));
} // namespace

const char* ParseErrorText(int code)
{
    // The table has 18 texts, codes 0 to 17; a negative code or one from 18 up gets the fallback
    // instead of reading outside it.
    return code >= 0 && code < kJsonParseErrorCount ? kJsonParseErrorTexts[code] : "Unknown error.";
}

core::string ToJson(ScriptingObjectPtr object, bool prettyPrint)
{
    core::string text;
    // Null gives empty text here without an error; the script call checks for null itself before
    // it gets this far.
    if (object == nullptr)
        return text;
    JsonWriteTransfer transfer(kJsonUtilityOptions);
    WriteScriptObjectToJson(transfer, object, Scripting::GetObjectClass(object), nullptr);
    transfer.OutputToString(text, prettyPrint);
    return text;
}

// Answers a reader the caller must hand to DestroyReader, or null with error set and nothing left
// to free. On success error is not touched. The text is changed by the parse and cannot be parsed
// again.
JsonReadTransfer* ParseForReading(core::string& text, core::string& error, uint32_t options)
{
    void* memory = AllocateLabeled(sizeof(JsonReadTransfer), kMemTempAlloc, 8, __FILE__, __LINE__);
    JsonReadTransfer* reader = new (memory) JsonReadTransfer(text.data(), text.size(), options | kJsonUtilityOptions, true);
    if (reader->GetParseError() != 0)
    {
        error = "JSON parse error: ";
        // The code is read from the reader, so the message has to be complete before the reader is
        // destroyed.
        error += ParseErrorText(reader->GetParseError());
        DestroyReader(reader);
        return nullptr;
    }
    // A text such as [1] parses without error but has no members to look up by name, so it is
    // refused here.
    if (!reader->RootIsObject())
    {
        error = "JSON must represent an object type.";
        DestroyReader(reader);
        return nullptr;
    }
    return reader;
}

void DestroyReader(JsonReadTransfer* reader)
{
    if (reader == nullptr)
        return;
    // The reader was built by placement new in labeled memory, so it needs an explicit destructor
    // call and then a free under the same label; a plain delete would not match the allocation.
    reader->~JsonReadTransfer();
    FreeLabeled(reader, kMemTempAlloc);
}

ScriptingObjectPtr FromJsonNewObject(core::string& text, ScriptingClassPtr klass, core::string& error, uint32_t options)
{
    // Parsing comes first, so a bad text fails before an object is created or its constructor
    // runs.
    JsonReadTransfer* reader = ParseForReading(text, error, options);
    if (reader == nullptr)
        return nullptr;
    ScriptingObjectPtr object = Scripting::NewObjectWithConstructorLogged(klass);
    // If no object could be created, null is returned with error still empty, and FromJson then
    // sets no exception.
    if (object != nullptr)
        ReadScriptObjectFromJson(*reader, object, klass, nullptr);
    DestroyReader(reader);
    return object;
}

bool FromJsonOverwrite(core::string& text, ScriptingObjectPtr object, core::string& error, uint32_t options)
{
    ScriptingClassPtr klass = Scripting::GetObjectClass(object);
    JsonReadTransfer* reader = ParseForReading(text, error, options);
    if (reader == nullptr)
        return false;
    // Only reached after a successful parse, so a bad text leaves the object unchanged. Members
    // absent from the JSON keep their present values.
    ReadScriptObjectFromJson(*reader, object, klass, nullptr);
    DestroyReader(reader);
    return true;
}

ScriptingObjectPtr FromJson(const core::string& text, ScriptingObjectPtr existing, ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    // The parser works in place on a private copy.
    core::string copy(kMemTempAlloc);
    copy.assign(text.c_str(), text.size());
    core::string error;
    ScriptingObjectPtr result = existing;
    // The overwrite path takes the class from the object itself, so klass matters only when a new
    // object is made. Its bool result is not needed, as a failed parse always fills error.
    if (existing != nullptr)
        FromJsonOverwrite(copy, existing, error, 0);
    else
        result = FromJsonNewObject(copy, klass, error, 0);
    if (!error.empty())
    {
        // The message is passed as an argument to "%s", so a percent sign in it would not be read
        // as a format.
        if (exception != nullptr)
            *exception = Scripting::CreateArgumentException("%s", error.c_str());
        return nullptr;
    }
    return result;
}
} // namespace JsonUtility

namespace
{
ScriptingStringPtr JsonUtility_ToJsonInternal(ScriptingObjectPtr object, bool prettyPrint)
{
    if (object == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("obj"));
    const core::string text = JsonUtility::ToJson(object, prettyPrint);
    return Scripting::NewStringWithLength(text.c_str(), static_cast<int>(text.size()));
}

ScriptingObjectPtr JsonUtility_FromJsonInternal(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite, ScriptingSystemTypeObjectPtr type)
{
    const core::string text = ScriptStrings::ToCoreString(json);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = JsonUtility::FromJson(text, objectToOverwrite, Scripting::ClassFromSystemType(type), &exception);
    // Raised only after FromJson has returned, when its reader and its copy of the text are
    // already released.
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return result;
}

struct JsonUtilityCallsRegistrar
{
    // Runs during static initialization and only queues the function; the calls themselves are
    // registered when that function is run.
    JsonUtilityCallsRegistrar() { AddInternalCallRegistrar(&RegisterJsonUtilityInternalCalls); }
} s_JsonUtilityCallsRegistrar;
} // namespace

void RegisterJsonUtilityInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(JsonUtilityCalls, NUVRO_JSON_UTILITY_CALLS);
}
