#include "ScriptApi/CoreModule/FakeCoreCalls.h"

#include <map>
#include <memory>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace NuvroEngine
{
void AddFakeLogCall(ScriptRuntime::FakeInternalCalls& fakes, std::vector<std::string>* log)
{
    fakes.Add<void(int32_t, ScriptRuntime::Object*, ScriptRuntime::Object*)>(
        "NuvroEngine.DebugLogHandler::Internal_Log", [log](int32_t type, ScriptRuntime::Object* message, ScriptRuntime::Object*) {
            const auto* text = static_cast<const System::String*>(message);
            log->push_back(std::to_string(type) + ": " + (text != nullptr ? text->ToUtf8() : std::string()));
        });
}

void AddFakePropertyNameCalls(ScriptRuntime::FakeInternalCalls& fakes)
{
    auto names = std::make_shared<std::map<std::string, int32_t>>();
    fakes
        .Add<void(ScriptRuntime::Object*, int32_t*)>("NuvroEngine.PropertyNameUtils::PropertyNameFromString_Injected(System.String,NuvroEngine.PropertyName&)",
                                                     [names](ScriptRuntime::Object* name, int32_t* id) {
                                                         const auto* text = static_cast<const System::String*>(name);
                                                         if (text == nullptr || text->Length() == 0)
                                                         {
                                                             *id = 0;
                                                             return;
                                                         }
                                                         auto inserted = names->emplace(text->ToUtf8(), static_cast<int32_t>(names->size()) + 1);
                                                         *id = inserted.first->second;
                                                     })
        .Static();
}

void AddFakeScriptableObjectCalls(ScriptRuntime::FakeInternalCalls& fakes)
{
    fakes.Add<void(ScriptRuntime::Object*)>("NuvroEngine.ScriptableObject::CreateScriptableObject(NuvroEngine.ScriptableObject)");
    fakes
        .Add<Ref<ScriptRuntime::Object>(ScriptRuntime::Object*)>(
            "NuvroEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type)", [](ScriptRuntime::Object* type) {
                ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type);
                if (klass == nullptr || !ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<ScriptableObject>()))
                    return Ref<ScriptRuntime::Object>();
                Ref<NuvroEngine::Object> made(static_cast<NuvroEngine::Object*>(ScriptRuntime::AllocateObject(klass)));
                made->m_CachedPtr = FakeNativeObject();
                if (const ScriptRuntime::Method* constructor = ScriptRuntime::FindMethod(klass, ".ctor", 0))
                {
                    ScriptRuntime::Object* exception = nullptr;
                    ScriptRuntime::Invoke(constructor, made.Get(), nullptr, &exception);
                    if (exception != nullptr)
                        ScriptRuntime::Raise(exception);
                }
                return Ref<ScriptRuntime::Object>(made);
            })
        .Static();
}
} // namespace NuvroEngine
