#include "Game/Map/TicketHuntController.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
namespace
{
ScriptRuntime::RunObject<TicketHuntController> s_TicketHunt;
} // namespace

ScriptRuntime::Ref<TicketHuntController> TicketHuntController::Current()
{
    return ScriptRuntime::Ref<TicketHuntController>(s_TicketHunt.Get());
}

bool TicketHuntController::IsHuntRunning()
{
    TicketHuntController* hunt = s_TicketHunt.Get();
    return hunt != nullptr && hunt->get_IsRunning();
}

void TicketHuntController::ResetStatics()
{
    s_TicketHunt.Clear();
}

void TicketHuntController::Awake()
{
    s_TicketHunt.Set(ScriptRuntime::Ref<TicketHuntController>(this));
}

void TicketHuntController::OnDestroy()
{
    if (s_TicketHunt.Get() == this)
        s_TicketHunt.Clear();
}
} // namespace Game::Map

namespace
{
void TraverseTicketHunt(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::TicketHuntController*>(object)->m_HuntStarted.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::TicketHuntController, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TicketHuntController")
{
    c.Traverse(&TraverseTicketHunt);
    c.Field("IsRunning", &Game::Map::TicketHuntController::IsRunning);
    c.Method("Awake", &Game::Map::TicketHuntController::Awake);
    c.Method("OnDestroy", &Game::Map::TicketHuntController::OnDestroy);
    c.Method("add_HuntStarted", &Game::Map::TicketHuntController::add_HuntStarted);
    c.Method("remove_HuntStarted", &Game::Map::TicketHuntController::remove_HuntStarted);
}
