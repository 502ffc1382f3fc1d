/*
 * Holds the single message hub and describes it and the message classes to the script runtime. The
 * hub is made by the first Instance call and dropped by ResetStatics, after which the next call
 * makes a new one with no handlers. The registrations below tie script names to the C++ members.
 */
#include "Game/Core/Services/TypeKeyedRegistry.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
namespace
{
ScriptRuntime::RunObject<TypeKeyedRegistry> s_MessageHubInstance;

// The handlers live in a C++ map rather than in a registered field, so this walk passes the
// visitor to each type's handlers to report the references they hold. A new member holding script
// references would need its own visit here.
void TraverseTypeKeyedRegistry(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    for (auto& [type, handlers] : static_cast<TypeKeyedRegistry*>(object)->m_Handlers)
        handlers->VisitReferences(visitor);
}
} // namespace

ScriptRuntime::Ref<TypeKeyedRegistry> TypeKeyedRegistry::Instance()
{
    return s_MessageHubInstance.GetOrMake([] { return ScriptRuntime::New<TypeKeyedRegistry>(); });
}

void TypeKeyedRegistry::ResetStatics()
{
    s_MessageHubInstance.Clear();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::TypeKeyedRegistry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "TypeKeyedRegistry")
{
    c.Traverse(&Game::Core::TraverseTypeKeyedRegistry);
}

// Registers no members of its own; the message classes below name it as their base.
NUVRO_SCRIPT_CLASS(Game::Core::GameMessage, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "GameMessage") {}

NUVRO_SCRIPT_CLASS(Game::Core::LanguageChangedMessage, Game::Core::GameMessage, "Game.Core.dll", "Game.Core", "LanguageChangedMessage")
{
    c.Field("Language", &Game::Core::LanguageChangedMessage::Language);
    c.Method("ctor", &Game::Core::LanguageChangedMessage::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Core::TextPairMessage, Game::Core::GameMessage, "Game.Core.dll", "Game.Core", "TextPairMessage")
{
    using Game::Core::TextPairMessage;
    // The quoted names are the registered ones and differ from the C++ members, so renaming a
    // member must leave the string as it is.
    c.Field("first", &TextPairMessage::m_First);
    c.Field("second", &TextPairMessage::m_Second);
    c.Field("flag", &TextPairMessage::m_Flag);
    c.Method("ctor", &TextPairMessage::ctor);
    // The getter is registered as get_First although the C++ function is First; the other getters
    // follow the same pattern.
    c.Method("get_First", &TextPairMessage::First);
    c.Method("set_First", &TextPairMessage::set_First);
    c.Method("get_Second", &TextPairMessage::Second);
    c.Method("set_Second", &TextPairMessage::set_Second);
    c.Method("get_Flag", &TextPairMessage::Flag);
    c.Method("set_Flag", &TextPairMessage::set_Flag);
}

NUVRO_SCRIPT_CLASS(Game::Core::FigureSelectedMessage, Game::Core::GameMessage, "Game.Core.dll", "Game.Core", "FigureSelectedMessage")
{
    c.Field("figureId", &Game::Core::FigureSelectedMessage::m_FigureId);
    c.Method("ctor", &Game::Core::FigureSelectedMessage::ctor);
    c.Method("get_FigureId", &Game::Core::FigureSelectedMessage::FigureId);
    c.Method("set_FigureId", &Game::Core::FigureSelectedMessage::set_FigureId);
}

NUVRO_SCRIPT_CLASS(Game::Core::MapTargetMessage, Game::Core::GameMessage, "Game.Core.dll", "Game.Core", "MapTargetMessage")
{
    c.Field("argument", &Game::Core::MapTargetMessage::Argument);
    c.Method("ctor", &Game::Core::MapTargetMessage::ctor);
}
