// The script classes the script asset, method cache and script reference tests share:
// stand-ins for the engine's core script classes and a few game classes.

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace NovaTestClasses
{
int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(ScriptRuntime::Ref<ScriptRuntime::Object> type)
{
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type.Get());
    return klass != nullptr && klass->name == "Ordered" ? 7 : 0;
}

CoreModuleHostEntries Entries()
{
    CoreModuleHostEntries entries;
    entries.objectClass = ScriptRuntime::ClassOf<EngineObject>();
    entries.novaBehaviourClass = ScriptRuntime::ClassOf<NovaBehaviour>();
    entries.scriptableObjectClass = ScriptRuntime::ClassOf<ScriptableObject>();
    entries.getDefaultExecutionOrderFor = Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<AttributeHelperEngine>(), "GetDefaultExecutionOrderFor");
    return entries;
}

int Player::s_Constructed = 0;

void Player::ctor()
{
    ++s_Constructed;
}

void Refusing::ctor()
{
    Scripting::RaiseCorlibException("System", "InvalidOperationException", "no instance today");
}
} // namespace NovaTestClasses

using namespace NovaTestClasses;

NUVRO_SCRIPT_CLASS(EngineObject, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &EngineObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(RenderTexture, EngineObject, kCoreImage, "NuvroEngine", "RenderTexture") {}
NUVRO_SCRIPT_CLASS(NovaBehaviour, EngineObject, kCoreImage, "NuvroEngine", "NovaBehaviour") {}
NUVRO_SCRIPT_CLASS(ScriptableObject, EngineObject, kCoreImage, "NuvroEngine", "ScriptableObject") {}
NUVRO_SCRIPT_CLASS(AttributeHelperEngine, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "AttributeHelperEngine")
{
    c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
}

NUVRO_SCRIPT_CLASS(Player, NovaBehaviour, kGameImage, "Game", "Player")
{
    c.Method("ctor", &Player::ctor);
    c.Method("Update", &Player::Update);
}
NUVRO_SCRIPT_CLASS(Settings, ScriptableObject, kGameImage, "Game", "Settings") {}
NUVRO_SCRIPT_CLASS(Config, ScriptableObject, kGameImage, "", "Config") {}
NUVRO_SCRIPT_CLASS(Ordered, NovaBehaviour, kGameImage, "", "Ordered") {}
NUVRO_SCRIPT_CLASS(Refusing, NovaBehaviour, kGameImage, "Game", "Refusing")
{
    c.Method("ctor", &Refusing::ctor);
}
NUVRO_SCRIPT_CLASS(Outer, ScriptRuntime::Object, kGameImage, "Game", "Outer") {}
NUVRO_SCRIPT_CLASS(Middle, ScriptRuntime::Object, kGameImage, "Game", "Outer/Middle") {}
NUVRO_SCRIPT_CLASS(Inner, NovaBehaviour, kGameImage, "Game", "Outer/Middle/Inner") {}
NUVRO_SCRIPT_CLASS(LooseThing, ScriptRuntime::Object, kGameImage, "Game", "LooseThing") {}
