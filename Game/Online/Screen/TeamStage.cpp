/*
 * Builds the stage for the current district and shows or hides parts of it. Setup, which scripts
 * know as Start, turns a district flag into a prefab name, spawns that scenery from the pool under
 * the stage and gives the slots its stand points. The calls for the idle and the extra object work
 * on the Environment that Setup stores, so until then they do nothing. The markers depend on the
 * slots alone and work without scenery.
 */
#include "Game/Online/Screen/TeamStage.h"

#include <utility>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// District flag to environment prefab, in the order the stage lists them.
constexpr std::pair<int32_t, const char*> kEnvironments[] = {
    {2, "StagePark"}, {16, "StageRooftop"}, {4, "StageMarket"}, {1, "StageHarbor"}, {8, "StageFactory"},
};

// The holder is built on first use, so a source can be installed at any time, even during static
// initialisation.
std::function<int32_t()>& DistrictSource()
{
    static std::function<int32_t()> source;
    return source;
}

void ShowComponentObject(const Ref<NuvroEngine::Component>& component, bool visible)
{
    if (NuvroEngine::Object::op_Implicit(component.Get()))
        component->gameObject()->SetActive(visible);
}

void ShowObject(const Ref<GameObject>& object, bool visible)
{
    if (NuvroEngine::Object::op_Implicit(object.Get()))
        object->SetActive(visible);
}

void DisableRenderer(const Ref<NuvroEngine::Renderer>& renderer)
{
    if (NuvroEngine::Object::op_Implicit(renderer.Get()))
        renderer->set_enabled(false);
}
} // namespace

void StageEnvironment::SetSlots(Ref<TeamSlot> first, Ref<TeamSlot> second, Ref<TeamSlot> third)
{
    HeldSlotA = std::move(first);
    HeldSlotB = std::move(second);
    HeldSlotC = std::move(third);
}

// The flag must match exactly: 4 gives StageMarket, while 0 or a combination such as 6 gives the
// empty string, on which Setup spawns nothing.
std::string TeamStage::EnvironmentName(int32_t district)
{
    for (const auto& [flag, name] : kEnvironments)
        if (flag == district)
            return name;
    return std::string();
}

int32_t TeamStage::CurrentDistrict()
{
    if (DistrictSource())
        return DistrictSource()();
    const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    // A missing context counts as zone 0, which is flag 1 and so StageHarbor.
    const int32_t zone = context != nullptr ? context->get_CurrentZone() : 0;
    // Zone 4 becomes 16, StageRooftop, while zone 5 becomes 32, which has no scenery. The upper
    // bound keeps the shift out of the sign bit, and a zone outside the range gives 0.
    return zone >= 0 && zone < 31 ? 1 << zone : 0;
}

void TeamStage::SetDistrictSource(std::function<int32_t()> source)
{
    DistrictSource() = std::move(source);
}

void TeamStage::Setup()
{
    DisableRenderer(SlotRendererA);
    DisableRenderer(SlotRendererB);
    DisableRenderer(SlotRendererC);
    // The array is filled before the early returns below, so a district without scenery still has
    // its slots in team order.
    Slots = ScriptRuntime::NewArray<Ref<TeamSlot>>(3);
    (*Slots)[0] = SlotB;
    (*Slots)[1] = SlotA;
    (*Slots)[2] = SlotC;

    const std::string name = EnvironmentName(CurrentDistrict());
    if (name.empty())
        return;
    // For zone 2 the flag is 4 and the path asked for is Stages/StageMarket.
    Ref<GameObject> spawned = Game::Core::ObjectPool::Spawn(System::String::New(kEnvironmentFolder + name), Vector3{0, 0, 0});
    if (spawned == nullptr)
        return;
    Ref<NuvroEngine::Transform> placed = spawned->transform();
    // The parent is set first, because the position, the half turn and the scale that follow are
    // relative to it.
    placed->SetParent(transform());
    placed->set_localPosition(Vector3{0, 0, 0});
    placed->set_localRotation(NuvroEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    placed->set_localScale(Vector3{1, 1, 1});
    // The scenery is left switched off; nothing later in Setup shows it.
    spawned->SetActive(false);

    Environment = spawned->GetComponent<StageEnvironment>();
    // Without the component the spawned object stays under the stage, but the slots keep the stand
    // points they had.
    if (Environment == nullptr)
        return;
    Environment->SetSlots(SlotA, SlotB, SlotC);
    // Each slot is checked on its own, so a stage with one of them unset still places the others.
    if (SlotA != nullptr)
        SlotA->StandPoint = Environment->StandA;
    if (SlotB != nullptr)
        SlotB->StandPoint = Environment->StandC;
    if (SlotC != nullptr)
        SlotC->StandPoint = Environment->StandB;
    ShowObject(Environment->ExtraObject, false);
}

void TeamStage::SetEnvironmentExtraVisible(bool visible)
{
    if (NuvroEngine::Object::op_Implicit(Environment.Get()))
        ShowObject(Environment->ExtraObject, visible);
}

void TeamStage::SetIdleVisible(bool visible)
{
    if (NuvroEngine::Object::op_Implicit(Environment.Get()))
        ShowObject(Environment->IdleObject, visible);
}

// Only turns markers on: a slot that holds a figure is passed over, and its marker keeps the state
// it had. HideSlotMarkers is the call that clears them all, filled or not.
void TeamStage::ShowEmptySlotMarkers()
{
    for (const Ref<TeamSlot>* slot : {&SlotA, &SlotB, &SlotC})
        if (NuvroEngine::Object::op_Implicit(slot->Get()) && !(*slot)->HoldsFigure())
            ShowComponentObject((*slot)->Marker, true);
}

void TeamStage::HideSlotMarkers()
{
    for (const Ref<TeamSlot>* slot : {&SlotA, &SlotB, &SlotC})
        if (NuvroEngine::Object::op_Implicit(slot->Get()))
            ShowComponentObject((*slot)->Marker, false);
}
} // namespace Game::Online

NUVRO_SCRIPT_CLASS(Game::Online::TeamSlot, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "TeamSlot")
{
    using Game::Online::TeamSlot;
    c.Field("Marker", &TeamSlot::Marker);
    c.Field("StandPoint", &TeamSlot::StandPoint);
    c.Field("Renderer", &TeamSlot::Renderer);
    c.Field("Model", &TeamSlot::Model);
    c.Field("Figure", &TeamSlot::Figure);
    c.Field("TouchItem", &TeamSlot::TouchItem);
}

NUVRO_SCRIPT_CLASS(Game::Online::StageEnvironment, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "StageEnvironment")
{
    using Game::Online::StageEnvironment;
    c.Field("ShowObject", &StageEnvironment::ShowObject);
    c.Field("StandA", &StageEnvironment::StandA);
    c.Field("StandB", &StageEnvironment::StandB);
    c.Field("StandC", &StageEnvironment::StandC);
    c.Field("IdleObject", &StageEnvironment::IdleObject);
    c.Field("ExtraObject", &StageEnvironment::ExtraObject);
    c.Field("HeldSlotA", &StageEnvironment::HeldSlotA);
    c.Field("HeldSlotB", &StageEnvironment::HeldSlotB);
    c.Field("HeldSlotC", &StageEnvironment::HeldSlotC);
    c.Method("SetSlots", &StageEnvironment::SetSlots);
}

NUVRO_SCRIPT_CLASS(Game::Online::TeamStage, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "TeamStage")
{
    using Game::Online::TeamStage;
    c.Field("SlotA", &TeamStage::SlotA);
    c.Field("SlotB", &TeamStage::SlotB);
    c.Field("SlotC", &TeamStage::SlotC);
    c.Field("SlotRendererA", &TeamStage::SlotRendererA);
    c.Field("SlotRendererB", &TeamStage::SlotRendererB);
    c.Field("SlotRendererC", &TeamStage::SlotRendererC);
    c.Field("Environment", &TeamStage::Environment);
    c.Field("Slots", &TeamStage::Slots);
    // The name registered here is the one the script side uses, and it need not match the C++ one:
    // Start runs Setup.
    c.Method("Start", &TeamStage::Setup);
    c.Method("get_Environment", &TeamStage::get_Environment);
    c.Method("set_Environment", &TeamStage::set_Environment);
    c.Method("get_Slots", &TeamStage::get_Slots);
    c.Method("SetEnvironmentExtraVisible", &TeamStage::SetEnvironmentExtraVisible);
    c.Method("ShowEmptySlotMarkers", &TeamStage::ShowEmptySlotMarkers);
    c.Method("HideSlotMarkers", &TeamStage::HideSlotMarkers);
}
