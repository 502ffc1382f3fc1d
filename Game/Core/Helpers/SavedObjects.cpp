/*
 * Turns script objects into Base64 text and back again. Both readers pass through DecodeObject,
 * which undoes the Base64, rebuilds the object graph and checks the class of the root object. They
 * differ in two ways: LoadObject matches classes by name alone and turns script exceptions into a
 * log entry, while ObjectFromText also matches the library and lets exceptions reach its caller.
 */
#include "Game/Core/Helpers/SavedObjects.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

// Decodes and reads the text; raises what the decoding, the read or the class check raise.
Ref<ScriptRuntime::Object> DecodeObject(const System::String* text, ScriptRuntime::Class* type, ScriptRuntime::LibraryMatch match)
{
    Ref<ScriptRuntime::Array<uint8_t>> bytes = System::Convert::FromBase64String(text);
    const ScriptRuntime::SerializableClassList classes = GameSerializableClasses();
    const auto* data = static_cast<const uint8_t*>(bytes->Data());
    // The span only points into the script array, so the bytes reference has to stay alive until
    // Deserialize returns.
    Ref<ScriptRuntime::Object> object =
        ScriptRuntime::BinaryFormatter(classes, match).Deserialize(std::span<const uint8_t>(data, static_cast<size_t>(bytes->Length())));
    // A stream whose root is null passes the check and comes back as null. Otherwise the type
    // itself or a subclass is accepted, and this is what the unchecked StaticRefCast in the header
    // templates relies on.
    ScriptRuntime::Class* found = object.Get() != nullptr ? ScriptRuntime::GetObjectClass(object.Get()) : nullptr;
    if (found != nullptr && found != type && !ScriptRuntime::IsSubclassOf(found, type))
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException",
                                            "Specified cast is not valid: the text holds a " + found->FullName() + ", not a " + type->FullName() + ".");
    return object;
}

bool IsEmpty(const System::String* text)
{
    return text == nullptr || text->Length() == 0;
}
} // namespace

Ref<System::String> ObjectToText(ScriptRuntime::Object* object)
{
    const ScriptRuntime::SerializableClassList classes = GameSerializableClasses();
    const std::vector<uint8_t> bytes = ScriptRuntime::BinaryFormatter(classes, ScriptRuntime::LibraryMatch::kNameAlone).Serialize(object);
    return System::String::New(ScriptRuntime::EncodeBase64(bytes));
}

namespace SavedObjectsDetail
{
Ref<ScriptRuntime::Object> LoadObject(const SaveData& data, const System::String* key, ScriptRuntime::Class* type)
{
    Ref<System::String> text = data.GetString(key, nullptr);
    if (IsEmpty(text.Get()))
        return nullptr;
    // Only script exceptions become a null result here; a C++ exception of another kind still
    // leaves this method.
    try
    {
        return DecodeObject(text.Get(), type, ScriptRuntime::LibraryMatch::kNameAlone);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        NuvroEngine::Debug::Log(Ref<ScriptRuntime::Object>(exception.GetException()));
        return nullptr;
    }
}

Ref<ScriptRuntime::Object> ObjectFromText(const System::String* text, ScriptRuntime::Class* type)
{
    if (IsEmpty(text))
        return nullptr;
    return DecodeObject(text, type, ScriptRuntime::LibraryMatch::kNameAndLibrary);
}
} // namespace SavedObjectsDetail
} // namespace Game::Core
