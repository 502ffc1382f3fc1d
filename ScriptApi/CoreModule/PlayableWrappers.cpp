#include "ScriptApi/CoreModule/PlayableWrappers.h"

#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace NuvroEngine::Playables
{
PlayableHandle CheckedPlayableHandle(PlayableHandle handle, ScriptRuntime::Class* wrapperClass)
{
    if (handle.IsValid() && handle.GetPlayableType().Get() != ScriptRuntime::GetTypeObject(wrapperClass))
        RaisePlayableKindMismatch(handle, wrapperClass);
    return handle;
}

void RaisePlayableKindMismatch(PlayableHandle handle, ScriptRuntime::Class* wrapperClass)
{
    Ref<ScriptRuntime::Object> type = handle.GetPlayableType();
    const auto* typeObject = static_cast<const System::Type*>(type.Get());
    const std::string from = typeObject != nullptr && typeObject->m_Class != nullptr ? typeObject->m_Class->FullName() : std::string("?");
    ScriptRuntime::RaiseCorlibException("System", "InvalidCastException",
                                        "The handle names a playable of type '" + from + "', which is no '" +
                                            (wrapperClass != nullptr ? wrapperClass->FullName() : std::string("?")) + "'.");
}
} // namespace NuvroEngine::Playables
