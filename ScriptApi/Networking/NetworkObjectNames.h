#pragma once
// The two questions every class of the object model asks of an engine object: whether it
// is still alive, and its name for a diagnostic ("null" when it is gone).

#include <string>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine::Networking
{
inline bool IsAlive(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

inline std::string ObjectNameText(NuvroEngine::Object* object)
{
    return IsAlive(object) ? System::String::Utf8Of(object->name()) : std::string("null");
}
} // namespace NuvroEngine::Networking
