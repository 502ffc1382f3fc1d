#pragma once
// The attribute classes and the interface through which the engine reads how script
// classes want their fields serialized and their containers checked: the engine looks
// them up by name and tests classes, fields and methods for them; they carry no
// behaviour of their own.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

// A private field carrying it is serialized.
class SerializeField : public ScriptRuntime::Object
{
};
// Every private field of the class that carries it is serialized.
class SerializePrivateVariables : public ScriptRuntime::Object
{
};
class PreferBinarySerialization : public ScriptRuntime::Object
{
};
class ContextMenu : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> itemName) { menuItem = itemName; }
    Ref<System::String> menuItem;
};
class AssemblyIsEditorAssembly : public ScriptRuntime::Object
{
};
class ExtensionOfNativeClassAttribute : public ScriptRuntime::Object
{
};

// The script interface of classes told before their fields are written and after they
// were read.
struct ISerializationCallbackReceiverTag;
} // namespace NuvroEngine

namespace NuvroEngine::Serialization
{
// The field's earlier name, so that data stored under it still reaches the field.
class FormerlySerializedAsAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> oldName) { m_oldName = oldName; }
    Ref<System::String> oldName() const { return m_oldName; }
    Ref<System::String> m_oldName;
};

// Declares a FormerlySerializedAsAttribute with the old name on a field at registration;
// the field's stored value is then also found under that name.
ScriptRuntime::Field& FormerlySerializedAs(ScriptRuntime::Field& field, const char* oldName);
} // namespace NuvroEngine::Serialization
