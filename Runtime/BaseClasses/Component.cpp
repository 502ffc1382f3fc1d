#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Nuvro::Component::s_Type;

namespace Nuvro
{
const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    const TypeRecord* type = GetType();
    return type != nullptr ? type->className : GetTypeInfo()->className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::CheckConsistency()
{
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    ErrorStringObject(FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetTypeInfo()->className).c_str(),
                      m_GameObject->GetInstanceID());
    m_GameObject->AppendComponent(this);
}

void Component::SetEnabled(bool enabled)
{
    (void)enabled;
    WarningString(FormatString("Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.", GetTypeInfo()->className)
                      .c_str());
}

void Component::SendMessageToGameObject(const EngineMessage& message, const void* data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageToComponents(message, data);
}
} // namespace Nuvro
