/*
 * Defines the fixed epoch value and registers the module's small support classes with the script
 * runtime under their assembly, namespace and class names. Each registration block lists the
 * fields and methods that can then be found by name. The method bodies are inline in the header,
 * so what is added here is the storage of the static and the tables.
 */
#include "ScriptApi/CoreModule/InternalSupport.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
System::DateTime EpochClock::epoch = System::DateTime::FromTicks(System::DateTime::kUnixEpochTicks, System::DateTime::kUtc);
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngineInternal::InternalStack, System::Collections::Stack, "NuvroEngine.CoreModule.dll", "NuvroEngineInternal", "InternalStack")
{
    c.Method("ctor", &NuvroEngineInternal::InternalStack::ctor);
}
// The helpers are templates, which have no single address to register, so the class is known by
// name alone.
NUVRO_SCRIPT_CLASS(NuvroEngineInternal::DelegateHelpers, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngineInternal", "DelegateHelpers") {}
NUVRO_SCRIPT_CLASS(NuvroEngineInternal::TypeRuleAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngineInternal", "TypeRuleAttribute")
{
    c.Field("m_Rule", &NuvroEngineInternal::TypeRuleAttribute::m_Rule, ScriptRuntime::kFieldPrivate);
    using NuvroEngineInternal::TypeRuleAttribute;
    // Both constructors share one name and take one parameter; the cast picks the overload whose
    // address is meant, which a bare &TypeRuleAttribute::ctor would leave ambiguous.
    c.Method("ctor", static_cast<void (TypeRuleAttribute::*)(ScriptRuntime::Ref<System::String>)>(&TypeRuleAttribute::ctor));
    c.Method("ctor", static_cast<void (TypeRuleAttribute::*)(ScriptRuntime::Ref<System::Enum>)>(&TypeRuleAttribute::ctor));
    c.Method("ToString", &TypeRuleAttribute::ToString);
}
NUVRO_SCRIPT_CLASS(NuvroEngineInternal::BuildStampAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngineInternal", "BuildStampAttribute")
{
    c.Field("m_Argument", &NuvroEngineInternal::BuildStampAttribute::m_Argument, ScriptRuntime::kFieldPrivate);
    c.Method("ctor", &NuvroEngineInternal::BuildStampAttribute::ctor);
    c.Method("get_argument", &NuvroEngineInternal::BuildStampAttribute::argument);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::EpochClock, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "EpochClock")
{
    c.StaticField("epoch", &NuvroEngine::EpochClock::epoch);
    c.Method("get_currentTime", &NuvroEngine::EpochClock::currentTime);
}
