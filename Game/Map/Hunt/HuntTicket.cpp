#include "Game/Map/Hunt/HuntTicket.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapHud.h"
#include "Game/Map/TicketHuntController.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void HuntTicket::OnEnable()
{
    // A ticket spawned again from the pool can be collected again.
    ResetTrigger();
}

void HuntTicket::OnTriggered()
{
    Ref<TicketHuntController> hunt = TicketHuntController::Current();
    if (hunt == nullptr || !hunt->get_IsRunning())
    {
        ResetTrigger();
        return;
    }
    if (Ref<Game::Figures::CurrencyDisplay> counter = MapHud::TicketCounter(); NuvroEngine::Object::op_Implicit(counter.Get()))
        counter->AddTickets(1, true);
    else if (Game::Figures::PlayerData::HasInstance())
        Game::Figures::PlayerData::Instance()->AddTickets(1);
    hunt->AddTicketTime();
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = kCollectSound;
        sounds->Play(request);
    }
    // The hunt's end releases what is still on its list; a collected ticket is back in the
    // pool already.
    if (hunt->Tickets != nullptr)
        hunt->Tickets->Remove(gameObject());
    Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::HuntTicket, Game::Map::MapTrigger, "Game.Map.dll", "Game.Map", "HuntTicket")
{
    using Game::Map::HuntTicket;
    c.Method("OnEnable", &HuntTicket::OnEnable);
}
