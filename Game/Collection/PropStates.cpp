/*
 * Drives two kinds of map props and registers them, together with a few plain data types, with the
 * script runtime. The switcher listens to the state of the map piece on its own object and turns a
 * marker, two animators and a set of extra objects on or off together, then refreshes the piece.
 * The spinning prop turns a transform a little each frame, except while its entry animation plays,
 * and starts its spin animation along with its sound.
 */
#include "Game/Collection/PropStates.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
using StateHandler = Game::Map::MapPiece::StateHandler;
} // namespace

ScriptRuntime::IEnumerator PieceStateSwitcher::Start()
{
    // May be null if the object has no map piece; nothing is subscribed then, and the other
    // methods check for it.
    Piece = GetComponent<Game::Map::MapPiece>();
    if (Piece != nullptr)
    {
        const StateHandler handler(this, &PieceStateSwitcher::OnPieceState);
        // Removing first leaves exactly one handler even if this one was already attached; a
        // second would run each switch twice.
        Piece->remove_StateChanged(handler);
        Piece->add_StateChanged(handler);
        Piece->SetAnimator(FirstAnimator);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

// The handler is built again from the same object and method to match the one added in Start. Left
// attached, it would call into a destroyed switcher.
void PieceStateSwitcher::OnDestroy()
{
    if (Piece != nullptr)
        Piece->remove_StateChanged(StateHandler(this, &PieceStateSwitcher::OnPieceState));
}

// Both flags must be set to activate; true with false deactivates just as two false values do.
void PieceStateSwitcher::OnPieceState(bool first, bool second)
{
    if (first && second)
        Activate();
    else
        Deactivate();
}

// Accepts a missing array as well as empty places in it.
void PieceStateSwitcher::ShowExtras(bool shown)
{
    for (int32_t i = 0; Extras != nullptr && i < Extras->Length(); ++i)
        if ((*Extras)[i] != nullptr)
            (*Extras)[i]->SetActive(shown);
}

void PieceStateSwitcher::Activate()
{
    if (Marker != nullptr)
        Marker->gameObject()->SetActive(false);
    PlayAnimators();
    ShowExtras(true);
    // Comes last, so the piece refreshes with the marker, animators and extras already in their
    // new state.
    if (Piece != nullptr)
        Piece->Refresh(false);
}

void PieceStateSwitcher::Deactivate()
{
    if (Marker != nullptr)
    {
        // The marker is switched on before it is given its state, undoing what Activate did.
        Marker->gameObject()->SetActive(true);
        Marker->SetState(Game::Map::MapUiPiece::kInactiveState);
    }
    StopAnimators();
    ShowExtras(false);
    if (Piece != nullptr)
        Piece->Refresh(false);
}

// Either animator may be missing. StopAnimators leaves them disabled, so each is enabled before
// its state is played from the beginning.
void PieceStateSwitcher::PlayAnimators()
{
    const std::pair<const Ref<NuvroEngine::Animator>*, const char*> animators[] = {{&FirstAnimator, kFirstState}, {&SecondAnimator, kSecondState}};
    for (const auto& [animator, state] : animators)
        if (*animator != nullptr)
        {
            (*animator)->set_enabled(true);
            (*animator)->Play(System::String::New(state), 0, 0.0f);
        }
}

// The first animator is put back to the start of its state while still enabled, and its scale is
// returned to one in case the animation had changed it. The second simply stops where it is.
void PieceStateSwitcher::StopAnimators()
{
    if (FirstAnimator != nullptr)
    {
        FirstAnimator->Play(System::String::New(kFirstState), 0, 0.0f);
        FirstAnimator->StopPlayback();
        FirstAnimator->set_enabled(false);
        FirstAnimator->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    }
    if (SecondAnimator != nullptr)
    {
        SecondAnimator->StopPlayback();
        SecondAnimator->set_enabled(false);
    }
}

// The base constructor runs first, so the speed set here is the one that stays. It is in degrees
// per second.
void SpinningProp::ctor()
{
    TappableProp::ctor();
    SpinSpeed = 10.0f;
}

void SpinningProp::Update()
{
    if (SpinTransform == nullptr)
        return;
    // While the entry state plays, the rotation is left alone. Without an animator the prop turns
    // all the time.
    if (animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(kEntryState)))
        return;
    NuvroEngine::Vector3 euler = SpinTransform->localEulerAngles();
    // Scaling by the frame time keeps the speed independent of the frame rate: at 10 degrees per
    // second, a frame of 0.1 seconds turns it by 1 degree.
    euler.y += SpinSpeed * NuvroEngine::Time::deltaTime();
    SpinTransform->set_localEulerAngles(euler);
}

void SpinningProp::PlaySound()
{
    TappableProp::PlaySound();
    if (animator != nullptr)
        animator->Play(System::String::New(kSpinState));
}

// Goes back to no local rotation at all, not to the angle the prop had at first, and does not
// touch the animator.
void SpinningProp::Reset()
{
    if (SpinTransform != nullptr)
        SpinTransform->set_localRotation(NuvroEngine::Quaternion::identity());
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::PieceStateSwitcher, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "PieceStateSwitcher")
{
    using Game::Collection::PieceStateSwitcher;
    c.Field("Piece", &PieceStateSwitcher::Piece);
    c.Field("Marker", &PieceStateSwitcher::Marker);
    c.Field("FirstAnimator", &PieceStateSwitcher::FirstAnimator);
    c.Field("SecondAnimator", &PieceStateSwitcher::SecondAnimator);
    c.Field("Extras", &PieceStateSwitcher::Extras);
    c.Method("Start", &PieceStateSwitcher::Start);
    c.Method("OnDestroy", &PieceStateSwitcher::OnDestroy);
    c.Method("OnPieceState", &PieceStateSwitcher::OnPieceState);
    c.Method("Activate", &PieceStateSwitcher::Activate);
    c.Method("Deactivate", &PieceStateSwitcher::Deactivate);
}

NUVRO_SCRIPT_CLASS(Game::Collection::SpinningProp, Game::Core::TappableProp, "Game.Collection.dll", "Game.Collection", "SpinningProp")
{
    using Game::Collection::SpinningProp;
    c.Field("SpinTransform", &SpinningProp::SpinTransform);
    c.Field("SpinSpeed", &SpinningProp::SpinSpeed);
    c.Method("ctor", &SpinningProp::ctor);
    c.Method("Update", &SpinningProp::Update);
    // Registered as virtual because it replaces the base prop's method, which it also calls.
    c.Method("PlaySound", &SpinningProp::PlaySound).Virtual();
    c.Method("Reset", &SpinningProp::Reset);
}

// This type and the two after it register only fields and a constructor. The list is a
// ScriptableObject, the other two are plain script objects.
NUVRO_SCRIPT_CLASS(Game::Collection::DisplayStateList, NuvroEngine::ScriptableObject, "Game.Collection.dll", "Game.Collection", "DisplayStateList")
{
    using Game::Collection::DisplayStateList;
    c.Field("Entries", &DisplayStateList::Entries);
    c.Method("ctor", &DisplayStateList::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Collection::DisplayStateRecord, ScriptRuntime::Object, "Game.Collection.dll", "Game.Collection", "DisplayStateRecord")
{
    using Game::Collection::DisplayStateRecord;
    c.Field("Amount", &DisplayStateRecord::Amount);
    c.Field("Link", &DisplayStateRecord::Link);
    c.Field("Values", &DisplayStateRecord::Values);
    c.Method("ctor", &DisplayStateRecord::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Collection::DisplayStateReward, ScriptRuntime::Object, "Game.Collection.dll", "Game.Collection", "DisplayStateReward")
{
    using Game::Collection::DisplayStateReward;
    c.Field("Reward", &DisplayStateReward::Reward);
    c.Method("ctor", &DisplayStateReward::ctor);
}
