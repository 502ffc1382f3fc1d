/*
 * Answers questions about an animator's current state and turns animation events into sounds or
 * calls to script listeners. The queries are static and keep nothing between calls. An event takes
 * one of two separate paths: ForwardEvent hands it to the subscribers of m_SoundEvent, while the
 * two sound methods build a name and pass it to PlayOneShotEffect without telling the subscribers.
 * AnimatorRandomStart works on its own and relies on Awake having settled its animator before
 * Start plays. The registrations at the end make the methods known to the script runtime by name.
 */
#include "Game/Core/Helpers/AnimatorHelper.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Core
{
using ScriptRuntime::Ref;
using NuvroEngine::AnimationEvent;
using NuvroEngine::Animator;

bool AnimatorHelper::IsPlaying(Ref<Animator> animator)
{
    return animator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 1.0f;
}

float AnimatorHelper::GetNormalizedTime(Ref<Animator> animator)
{
    // The time is not wrapped at the end of a loop: 2.3 means two full passes and 30 percent of
    // the third.
    return animator->GetCurrentAnimatorStateInfo(0).normalizedTime();
}

bool AnimatorHelper::IsInState(Ref<Animator> animator, Ref<System::String> stateName)
{
    return animator->GetCurrentAnimatorStateInfo(0).IsName(std::move(stateName));
}

bool AnimatorHelper::IsInAnyState(Ref<Animator> animator, Ref<ScriptRuntime::Array<Ref<System::String>>> stateNames)
{
    // With an empty list the loop never runs, so the result is false and the animator is not
    // touched, not even to notice that it is null.
    const int32_t count = stateNames->Length();
    for (int32_t i = 0; i < count; ++i)
        if (IsInState(animator, (*stateNames)[i]))
            return true;
    return false;
}

bool AnimatorHelper::HasState(Ref<Animator> animator, int32_t layer, Ref<System::String> stateName)
{
    // The name is read below to build the path, so a null one has to raise the script error first.
    if (stateName.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // For "Attack" the hash is that of "Base Layer.Attack", so callers pass the bare state name
    // without the prefix.
    const int32_t hash = Animator::StringToHash(System::String::New(std::string(kLayerPathPrefix) + stateName->ToUtf8()));
    return animator->HasState(layer, hash);
}

std::string AnimatorHelper::RandomSoundName(AnimationEvent* animationEvent)
{
    if (animationEvent == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const float low = animationEvent->floatParameter();
    // Truncation toward zero; values outside the integer range are left to the engine's
    // range draw as the nearest representable bound rather than an undefined conversion.
    int32_t lowInteger = 0;
    // 2147483520 is the largest float below 2^31, so whatever passes both range tests fits the
    // cast. NaN fails all three comparisons and leaves the bound at 0.
    if (low >= 2147483520.0f)
        lowInteger = INT32_MAX;
    else if (low <= -2147483648.0f)
        lowInteger = INT32_MIN;
    else if (low == low)
        lowInteger = static_cast<int32_t>(low);
    // Range leaves out its upper bound, so 1 is added to let the event's integer be drawn too. The
    // sum is unsigned because a signed one would be undefined for INT32_MAX.
    const int32_t high = static_cast<int32_t>(static_cast<uint32_t>(animationEvent->intParameter()) + 1u);
    const int32_t n = NuvroEngine::Random::Range(lowInteger, high);
    Ref<System::String> prefix = animationEvent->stringParameter();
    // With the text "hit", a float of 1.0 and an integer of 3, the result is "hit1", "hit2" or
    // "hit3". A negative draw keeps its sign, as in "hit-1".
    return (System::String::Utf8Of(prefix)) + std::to_string(n);
}

void AnimatorHelper::ForwardEvent(Ref<AnimationEvent> animationEvent)
{
    if (!m_SoundEvent.IsEmpty())
        m_SoundEvent.Invoke(animationEvent);
}

void AnimatorHelper::PlaySoundEvent(Ref<AnimationEvent> animationEvent)
{
    Ref<System::String> name = animationEvent->stringParameter();
    PlayOneShotEffect(System::String::Utf8Of(name));
}

void AnimatorHelper::PlayRandomSoundEvent(Ref<AnimationEvent> animationEvent)
{
    // Each call takes a draw from the engine's shared generator, so it also moves the sequence on
    // for other users of it.
    PlayOneShotEffect(RandomSoundName(animationEvent.Get()));
}

void AnimatorRandomStart::Awake()
{
    // An assigned animator is kept. The second test then catches a failed search and removes only
    // this behaviour, not its game object, because Start uses the animator without checking it.
    if (animator == nullptr)
        animator = gameObject()->GetComponent<Animator>();
    if (animator == nullptr)
        NuvroEngine::Object::Destroy(this);
}

void AnimatorRandomStart::Start()
{
    // The draw is the starting point within the state: 0.25 begins a quarter of the way through.
    animator->Play(stateName, 0, NuvroEngine::Random::value());
}

void AnimatorRandomStart::Reset()
{
    // Unlike Awake, this replaces an animator that was already assigned, and leaves null when the
    // object has none.
    animator = gameObject()->GetComponent<Animator>();
}
} // namespace Game::Core

namespace
{
void TraverseAnimatorHelper(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The event is not registered as a field, so the references held by its handlers are shown to
    // the visitor here. The cast holds because this function is registered for AnimatorHelper
    // alone.
    static_cast<Game::Core::AnimatorHelper*>(object)->m_SoundEvent.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::AnimatorHelper, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AnimatorHelper")
{
    c.Traverse(&TraverseAnimatorHelper);
    c.Method("ForwardEvent", &Game::Core::AnimatorHelper::ForwardEvent);
    // Both shot cues are registered through the header's constants, so the registered name and the
    // one listeners compare against stay the same.
    c.Method(Game::Core::AnimatorHelper::kStartShotFunction, &Game::Core::AnimatorHelper::StartShot);
    c.Method(Game::Core::AnimatorHelper::kReturnShotFunction, &Game::Core::AnimatorHelper::ReturnShot);
    c.Method("PlaySoundEvent", &Game::Core::AnimatorHelper::PlaySoundEvent);
    c.Method("PlayRandomSoundEvent", &Game::Core::AnimatorHelper::PlayRandomSoundEvent);
}

NUVRO_SCRIPT_CLASS(Game::Core::AnimatorRandomStart, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AnimatorRandomStart")
{
    c.Field("animator", &Game::Core::AnimatorRandomStart::animator);
    c.Field("stateName", &Game::Core::AnimatorRandomStart::stateName);
    c.Method("Awake", &Game::Core::AnimatorRandomStart::Awake);
    c.Method("Start", &Game::Core::AnimatorRandomStart::Start);
    c.Method("Reset", &Game::Core::AnimatorRandomStart::Reset);
}
