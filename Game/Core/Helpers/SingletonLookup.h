#pragma once
// The look-up of the one live object of a type, for the scene singletons that find their
// object on demand: the first active loaded object of the type when it is alive; else
// the first of all objects of the type, inactive ones and assets included, with an error
// when there is more than one; null when there is none.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class SingletonLookup
{
public:
    static constexpr const char* kMoreThanOneText = "More than one live object of type ";

    static ScriptRuntime::Ref<NuvroEngine::Object> FindSingle(ScriptRuntime::Ref<System::Type> type);
    template<typename T>
    static ScriptRuntime::Ref<T> FindSingle()
    {
        return NuvroEngine::CastTo<T>(FindSingle(NuvroEngine::TypeObjectOf<T>()).Get());
    }
};
} // namespace Game::Core
