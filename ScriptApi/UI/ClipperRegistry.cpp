#include "ScriptApi/UI/ClipperRegistry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::UI
{
ClipperRegistry& ClipperRegistry::instance()
{
    static ClipperRegistry registry;
    return registry;
}

void ClipperRegistry::Register(IClipper* clipper)
{
    if (clipper == nullptr)
        return;
    instance().m_Clippers.AddUnique(clipper);
}

void ClipperRegistry::Unregister(IClipper* clipper)
{
    if (clipper == nullptr)
        return;
    instance().m_Clippers.Remove(clipper);
}

void ClipperRegistry::Cull()
{
    for (int32_t i = 0; i < m_Clippers.Count(); ++i)
        m_Clippers[i]->PerformClipping();
}

void ClipperRegistry::ResetForTests()
{
    instance().m_Clippers.Clear();
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::IClipper, "NuvroEngine.UI.dll", "NuvroEngine.UI", "IClipper")
{
    c.AbstractMethod<void>("PerformClipping");
}
