#include "Game/FrontEnd/LinkHandler.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::FrontEnd
{
namespace
{
ScriptRuntime::Ref<LinkHandler> s_LinkHandlerInstance;
}

ScriptRuntime::Ref<LinkHandler> LinkHandler::Instance()
{
    return s_LinkHandlerInstance;
}

void LinkHandler::SetInstance(ScriptRuntime::Ref<LinkHandler> handler)
{
    s_LinkHandlerInstance = std::move(handler);
}

void LinkHandler::ResetStatics()
{
    s_LinkHandlerInstance = nullptr;
}
} // namespace Game::FrontEnd

namespace
{
void TraverseLinkHandler(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::FrontEnd::LinkHandler*>(object)->m_LinkOpened.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::LinkHandler, ScriptRuntime::Object, "Game.FrontEnd.dll", "Game.FrontEnd", "LinkHandler")
{
    c.Traverse(&TraverseLinkHandler);
}
