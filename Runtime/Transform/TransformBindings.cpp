#include "Runtime/Transform/TransformBindings.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
TransformBindings::ExceptionRaiser s_Raiser = nullptr;

void Raise(const char* nameSpace, const char* name, const char* message)
{
    if (s_Raiser != nullptr)
        s_Raiser(nameSpace, name, message);
    else
        ErrorString(FormatString("%s.%s: %s", nameSpace, name, message).c_str());
}
} // namespace

namespace TransformBindings
{
void SetExceptionRaiser(ExceptionRaiser raiser) { s_Raiser = raiser; }

Transform* GetChild(Transform* self, int index)
{
    if (self == nullptr)
    {
        Raise("System", "NullReferenceException", "");
        return nullptr;
    }
    if (index < 0 || static_cast<size_t>(index) >= self->GetChildCount())
    {
        Raise("NuvroEngine", "NuvroException", "Transform child out of bounds");
        return nullptr;
    }
    return self->GetChild(index);
}
} // namespace TransformBindings
