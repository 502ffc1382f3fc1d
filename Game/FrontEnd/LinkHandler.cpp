/*
 * Keeps the current link handler in a run object behind static accessors, and registers the class
 * with the script runtime together with a traversal of its subscribers.
 */
#include "Game/FrontEnd/LinkHandler.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::FrontEnd
{
namespace
{
ScriptRuntime::RunObject<LinkHandler> s_LinkHandlerInstance;
}

ScriptRuntime::Ref<LinkHandler> LinkHandler::Instance()
{
    return ScriptRuntime::Ref<LinkHandler>(s_LinkHandlerInstance.Get());
}

void LinkHandler::SetInstance(ScriptRuntime::Ref<LinkHandler> handler)
{
    s_LinkHandlerInstance.Set(std::move(handler));
}

void LinkHandler::ResetStatics()
{
    s_LinkHandlerInstance.Clear();
}
} // namespace Game::FrontEnd

namespace
{
// The event is not declared as a field, so this shows the runtime the references its handlers
// hold.
void TraverseLinkHandler(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::FrontEnd::LinkHandler*>(object)->m_LinkOpened.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::LinkHandler, ScriptRuntime::Object, "Game.FrontEnd.dll", "Game.FrontEnd", "LinkHandler")
{
    c.Traverse(&TraverseLinkHandler);
}
