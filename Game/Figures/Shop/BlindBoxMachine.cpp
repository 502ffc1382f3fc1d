/*
 * Keeps track of the live capsule machine and its view, and supplies the plain behaviour that
 * derived machines and capsules can override. Each component enters its own holder in Awake and
 * takes itself out in OnDestroy, and get_Instance reads that holder, so callers must expect an
 * empty reference outside that span. The registrations at the end make fields and methods known to
 * the script runtime by name.
 */
#include "Game/Figures/Shop/BlindBoxMachine.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/LiveInstance.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<BlindBoxMachine> s_Machine;
// Separate from the machine's holder: resetting one class leaves the other's instance in place, so
// a full reset calls both ResetStatics.
NuvroEngine::LiveInstance<MachineView> s_View;
} // namespace

void BlindBoxCapsule::Freeze(bool kinematic, bool removeFigure)
{
    // The two halves are independent: a capsule without a figure object still has its body set,
    // and one without a body still loses its figure object.
    if (removeFigure && NuvroEngine::Object::op_Implicit(FigureObject.Get()))
    {
        NuvroEngine::Object::Destroy(FigureObject.Get());
        // Dropping the reference makes a second call with removeFigure skip this step. The Figure
        // definition stays.
        FigureObject = nullptr;
    }
    if (NuvroEngine::Object::op_Implicit(Body.Get()))
        Body->set_isKinematic(kinematic);
}

Ref<BlindBoxMachine> BlindBoxMachine::get_Instance()
{
    return Ref<BlindBoxMachine>(s_Machine.Get());
}

void BlindBoxMachine::ResetStatics()
{
    s_Machine.Clear();
}

void BlindBoxMachine::ctor()
{
    Capsules = ScriptRuntime::New<CapsuleList>();
}

void BlindBoxMachine::Awake()
{
    s_Machine.Set(this);
}

void BlindBoxMachine::OnDestroy()
{
    // Names itself to the holder, where ResetStatics empties it whichever machine it holds.
    s_Machine.Forget(this);
}

ScriptRuntime::IEnumerator BlindBoxMachine::PlaySequence(Ref<System::String> name)
{
    (void)name;
    // This makes the function a coroutine, so a caller can run and await it like a real sequence
    // although it yields no step.
    co_return;
}

Ref<MachineView> MachineView::get_Instance()
{
    return Ref<MachineView>(s_View.Get());
}

void MachineView::ResetStatics()
{
    s_View.Clear();
}

void MachineView::Awake()
{
    s_View.Set(this);
}

void MachineView::OnDestroy()
{
    s_View.Forget(this);
}
} // namespace Game::Figures::Shop

namespace
{
// Result is an event and not among the fields registered below, so the references its handlers
// hold are passed to the visitor here. The cast relies on this function being registered for
// BlindBoxMachine alone.
void TraverseMachine(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Figures::Shop::BlindBoxMachine*>(object)->Result.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BlindBoxCapsule, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "BlindBoxCapsule")
{
    using Game::Figures::Shop::BlindBoxCapsule;
    c.Field("Figure", &BlindBoxCapsule::Figure);
    c.Field("FigureObject", &BlindBoxCapsule::FigureObject);
    c.Field("Body", &BlindBoxCapsule::Body);
    c.Field("Collider", &BlindBoxCapsule::Collider);
    // Marked virtual, like the C++ method, because a derived capsule may replace it.
    c.Method("Freeze", &BlindBoxCapsule::Freeze).Virtual();
    c.Method("SetFigure", &BlindBoxCapsule::SetFigure).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BlindBoxMachine, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "BlindBoxMachine")
{
    using Game::Figures::Shop::BlindBoxMachine;
    c.Traverse(&TraverseMachine);
    c.Field("Capsules", &BlindBoxMachine::Capsules);
    c.Field("CurrentCapsule", &BlindBoxMachine::CurrentCapsule);
    c.Field("Ready", &BlindBoxMachine::Ready);
    c.Method("Awake", &BlindBoxMachine::Awake);
    c.Method("OnDestroy", &BlindBoxMachine::OnDestroy);
    c.Method("PlaySequence", &BlindBoxMachine::PlaySequence).Virtual();
    c.Method("GetLeverStep", &BlindBoxMachine::GetLeverStep).Virtual();
}

// Lists instance members only; the static get_Instance and ResetStatics are called from C++
// directly.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::MachineView, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "MachineView")
{
    using Game::Figures::Shop::MachineView;
    c.Field("ViewCamera", &MachineView::ViewCamera);
    c.Field("Lever", &MachineView::Lever);
    c.Method("Awake", &MachineView::Awake);
    c.Method("OnDestroy", &MachineView::OnDestroy);
}
