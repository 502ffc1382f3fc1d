// The delegate classes of the core library and the script objects that carry delegates.

#include "Platform/ScriptRuntime/ScriptDelegate.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace ScriptRuntime
{
namespace
{
// C# offers these arities; a signature with more parameters has no delegate class.
constexpr int kMostDelegateParameters = 8;

Object* ConstructDelegateObject(void* memory)
{
    return new (memory) DelegateObject();
}
} // namespace

DelegateObject::~DelegateObject()
{
    if (m_Destroy != nullptr)
        m_Destroy(m_Storage);
}

void DelegateObject::Traverse(Object* object, ReferenceVisitor& visitor)
{
    auto* holder = static_cast<DelegateObject*>(object);
    if (holder->m_Visit != nullptr)
        holder->m_Visit(holder->m_Storage, visitor);
}

bool IsDelegateClass(const Class* klass)
{
    return klass != nullptr && klass->construct == &ConstructDelegateObject;
}

void RaiseNotADelegate()
{
    RaiseCorlibException("System", "InvalidCastException", "The object is not a delegate of the expected type.");
}

// System.Action, and the generic definitions System.Action`1 to `8 and System.Func`1 to
// `9 (the last argument is the result), all carried by DelegateObject.
void BuildDelegateClasses(Class* multicastDelegate)
{
    auto define = [&](const std::string& name, bool generic) {
        ClassBuilder builder("corlib.dll", "System", name.c_str());
        builder.Parent(multicastDelegate)
            .Flags(kClassPublic | kClassSealed)
            .InstanceSize(static_cast<uint32_t>(sizeof(DelegateObject)))
            .Construct(&ConstructDelegateObject)
            .Traverse(&DelegateObject::Traverse);
        if (generic)
            builder.GenericDefinition();
    };
    define("Action", false);
    for (int count = 1; count <= kMostDelegateParameters; ++count)
        define("Action`" + std::to_string(count), true);
    for (int count = 1; count <= kMostDelegateParameters + 1; ++count)
        define("Func`" + std::to_string(count), true);
}

Class* GetDelegateClass(Class* result, std::vector<Class*> parameters)
{
    for (Class* parameter : parameters)
        if (parameter == nullptr)
            return nullptr;
    if (parameters.size() > static_cast<size_t>(kMostDelegateParameters))
        return nullptr;
    if (result == nullptr && parameters.empty())
        return FindCorlibClass("System", "Action");
    std::string name = result == nullptr ? "Action`" + std::to_string(parameters.size()) : "Func`" + std::to_string(parameters.size() + 1);
    if (result != nullptr)
        parameters.push_back(result);
    return GetInflatedClass(FindCorlibClass("System", name.c_str()), parameters);
}
} // namespace ScriptRuntime
