/*
 * Moves a sprite animation's play position and tells listeners about it. Update picks a clock and
 * hands its delta to Advance, which scales it by the speed, wraps or ends the play and leaves the
 * frame change to StepTo. SetFrame and SetTime jump instead: they clear the playing flag, so the
 * PlayFrom methods and OnEnable raise it again afterwards. Time and frame are kept side by side,
 * and both are up to date before ApplyPose runs. The registrations at the end name the fields and
 * messages for the script runtime.
 */
#include "Game/Core/SpriteAnimation/SpriteAnimationState.h"

#include <algorithm>
#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
// floor of a non-negative time over the frame duration, guarded against a zero duration
// and times beyond the int range.
int32_t FrameAt(float time, float frameDuration)
{
    // The negated comparison also catches a NaN duration, along with zero and negative ones.
    if (!(frameDuration > 0))
        return 0;
    const float frame = std::floor(time / frameDuration);
    // Casting a float outside the int range is undefined, so both ends are cut off first. NaN
    // fails this comparison too and gives INT32_MIN.
    if (!(frame > -2147483648.0f))
        return INT32_MIN;
    // This is the largest float below 2 to the power of 31; from here on the result saturates.
    if (frame >= 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(frame);
}
} // namespace

// Loop, m_IsPlaying and the other fields left out here have no initialisers in the class either,
// so they count on the object's memory starting zeroed.
void SpriteAnimationState::ctor()
{
    PixelsPerUnit = 100;
    StartAtBeginning = true;
    m_Speed = 1.0f;
    PivotX = 0.5f;
    PivotY = 0.5f;
    m_SortingLayerName = kDefaultSortingLayer;
    m_Color = NuvroEngine::Color{1, 1, 1, 1};
    m_Tint = NuvroEngine::Color{0, 0, 0, 0};
    m_PartsVisible = true;
}

void SpriteAnimationState::SetAnimation(Ref<SpriteAnimationAsset> asset, float pivotX, float pivotY)
{
    if (NuvroEngine::Object::op_Equality(asset.Get(), m_Asset.Get()))
        return;
    m_Asset = std::move(asset);
    // The pivot is stored before the rebuild so that the rebuild already finds the new one.
    PivotX = pivotX;
    PivotY = pivotY;
    Rebuild();
}

void SpriteAnimationState::OnEnable()
{
    if (!PlayOnEnable)
        return;
    // A random start needs the asset's length; without an asset it starts at 0.
    float time = 0.0f;
    if (!StartAtBeginning && m_Asset.Get() != nullptr)
        time = NuvroEngine::Random::Range(0.0f, m_Asset->Length);
    // SetTime clears the playing flag, so the flag is raised after it. A random draw equal to
    // Length wraps to 0 there.
    SetTime(time);
    m_IsPlaying = true;
}

void SpriteAnimationState::Stop(bool rewind)
{
    // With an asset shown, SetFrame clears the playing flag itself and poses frame 0. Without
    // rewind the position stays, and Play goes on from it.
    if (rewind)
        SetFrame(0);
    else
        m_IsPlaying = false;
}

void SpriteAnimationState::PlayFromFrame(int32_t frame)
{
    SetFrame(frame);
    m_IsPlaying = true;
}

void SpriteAnimationState::PlayFromTime(float time)
{
    SetTime(time);
    m_IsPlaying = true;
}

void SpriteAnimationState::SetFrame(int32_t frame)
{
    if (m_Asset.Get() == nullptr)
        return;
    // The inner max keeps the upper bound at 0 for an asset without frames, as std::clamp needs
    // its bounds in order. With 10 frames, 1000 becomes 9 and -5 becomes 0.
    frame = std::clamp(frame, 0, std::max(0, m_Asset->FrameCount - 1));
    m_IsPlaying = false;
    m_CurrentFrame = frame;
    const SpriteAnimationClip* clip = m_Asset->Clip();
    // The time goes to the start of the frame: frame 4 at 0.1 s per frame gives 0.4 s.
    m_Time = (clip != nullptr ? clip->FrameDuration : 0.0f) * static_cast<float>(frame);
    ApplyPose();
}

void SpriteAnimationState::SetTime(float time)
{
    if (m_Asset.Get() == nullptr)
        return;
    m_IsPlaying = false;
    const float length = m_Asset->Length;
    // fmod keeps the sign of the time, so a negative remainder is lifted by one length: -0.5 in a
    // 2 s asset becomes 1.5, which is frame 15 at 0.1 s per frame.
    float wrapped = length > 0 ? std::fmod(time, length) : 0.0f;
    if (wrapped < 0)
        wrapped += length;
    m_Time = wrapped;
    const SpriteAnimationClip* clip = m_Asset->Clip();
    m_CurrentFrame = FrameAt(m_Time, clip != nullptr ? clip->FrameDuration : 0.0f);
    ApplyPose();
}

void SpriteAnimationState::set_Asset(Ref<SpriteAnimationAsset> asset)
{
    if (NuvroEngine::Object::op_Equality(asset.Get(), m_Asset.Get()))
        return;
    m_Asset = std::move(asset);
    Rebuild();
}

void SpriteAnimationState::Update()
{
    if (!m_IsPlaying)
        return;
    Advance(UseUnscaledTime ? NuvroEngine::Time::unscaledDeltaTime() : NuvroEngine::Time::deltaTime());
}

void SpriteAnimationState::Advance(float deltaTime)
{
    // Playing without an asset or clip holds still.
    if (m_Asset.Get() == nullptr || m_Asset->Clip() == nullptr)
        return;
    const float step = deltaTime * m_Speed;
    m_Time += step;
    // A zero step also gets -1; that does no harm while the frame stays the same, because StepTo
    // then returns at once.
    const int32_t direction = step > 0 ? 1 : -1;
    const float length = m_Asset->Length;
    const int32_t frameCount = m_Asset->FrameCount;
    const float frameDuration = m_Asset->Clip()->FrameDuration;
    if (Loop)
    {
        bool wrapped = false;
        // Backwards over the start: -0.05 in a 1 s asset becomes 0.95. An asset of zero length is
        // never wrapped, which also keeps fmod from dividing by zero.
        if (length > 0 && m_Time < 0)
        {
            m_Time = std::fmod(m_Time, length) + length;
            wrapped = true;
        }
        else if (length > 0 && m_Time >= length)
        {
            m_Time = std::fmod(m_Time, length);
            wrapped = true;
        }
        int32_t frame = FrameAt(m_Time, frameDuration);
        // The division can reach the frame count when the time lies at the very end, so frame 10
        // of 10 turns into frame 0.
        if (frame >= frameCount)
            frame -= frameCount;
        StepTo(frame, direction);
        // Raised after the frame events of the same step, and once per call however many lengths
        // the step covered.
        if (wrapped && !m_Looped.IsEmpty())
            m_Looped.Invoke();
        return;
    }
    // The end that counts depends on the sign of the speed: the start for a reversed play, the
    // length for a forward one. m_Time is left beyond that end, so calling Play again completes
    // again on the next step.
    if (m_Speed < 0 && m_Time <= 0)
    {
        StepTo(0, -1);
        // The flag is cleared before the event, so a handler that starts a new play is not stopped
        // again on return.
        m_IsPlaying = false;
        if (!m_Completed.IsEmpty())
            m_Completed.Invoke(Ref<SpriteAnimationState>(this));
    }
    else if (m_Time >= length && m_Speed > 0)
    {
        // From frame 8 of 10 at 0.8 s, a step of 0.3 s reaches 1.1 s: frame 9 is shown and
        // Completed follows.
        StepTo(frameCount - 1, 1);
        m_IsPlaying = false;
        if (!m_Completed.IsEmpty())
            m_Completed.Invoke(Ref<SpriteAnimationState>(this));
    }
    else
        StepTo(FrameAt(m_Time, frameDuration), direction);
}

void SpriteAnimationState::StepTo(int32_t target, int32_t direction)
{
    // Staying within a frame costs no pose and raises no event.
    if (m_CurrentFrame == target)
        return;
    const int32_t frameCount = m_Asset->FrameCount;
    // The walk ends at the target or after one full turn, should the target lie outside
    // the frames.
    if (!m_FrameChanged.IsEmpty())
    {
        // From frame 1 to frame 9 of 10 going backwards, the walk raises 0 and stops at 9, which
        // is raised below. The pose still shown during these events is the old one.
        for (int32_t walked = 0; walked < frameCount; ++walked)
        {
            m_CurrentFrame += direction;
            if (m_CurrentFrame >= frameCount)
                m_CurrentFrame = 0;
            else if (m_CurrentFrame < 0)
                m_CurrentFrame = frameCount - 1;
            if (m_CurrentFrame == target)
                break;
            m_FrameChanged.Invoke(m_CurrentFrame);
        }
    }
    // Needed when nobody listens, as the walk is then skipped, and when the walk never met the
    // target.
    m_CurrentFrame = target;
    ApplyPose();
    // The target's event comes after its pose, so its handlers find the parts already in place.
    // The check is repeated because a handler may have been removed during the walk.
    if (!m_FrameChanged.IsEmpty())
        m_FrameChanged.Invoke(target);
}
} // namespace Game::Core

namespace
{
using ScriptRuntime::Ref;

// Reports the references that sit inside events, vectors and the cache map, which are not listed
// as fields below. The cached layers are plain pointers and are left out.
void TraverseSpriteAnimationState(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* state = static_cast<Game::Core::SpriteAnimationState*>(object);
    state->m_Completed.VisitReferences(visitor);
    state->m_FrameChanged.VisitReferences(visitor);
    state->m_Looped.VisitReferences(visitor);
    // Passes the address of each slot, not a copy. The cast relies on a Ref being laid out as a
    // bare object pointer.
    auto visitParts = [&visitor](std::vector<Ref<Game::Core::SpritePart>>& parts) {
        for (Ref<Game::Core::SpritePart>& part : parts)
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&part));
    };
    visitParts(state->m_Parts);
    visitParts(state->m_ActiveParts);
    for (auto& [name, entry] : state->m_Cache)
        visitParts(entry.Parts);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::SpriteAnimationAsset, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "SpriteAnimationAsset")
{
    c.Field("Length", &Game::Core::SpriteAnimationAsset::Length);
    c.Field("FrameCount", &Game::Core::SpriteAnimationAsset::FrameCount);
    c.Field("AssetOption", &Game::Core::SpriteAnimationAsset::AssetOption);
    c.Method("ctor", &Game::Core::SpriteAnimationAsset::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Core::SpriteAnimationState, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteAnimationState")
{
    c.Traverse(&TraverseSpriteAnimationState);
    c.Field("PixelsPerUnit", &Game::Core::SpriteAnimationState::PixelsPerUnit);
    c.Field("PlayOnEnable", &Game::Core::SpriteAnimationState::PlayOnEnable);
    c.Field("StartAtBeginning", &Game::Core::SpriteAnimationState::StartAtBeginning);
    c.Field("Loop", &Game::Core::SpriteAnimationState::Loop);
    c.Field("UseUnscaledTime", &Game::Core::SpriteAnimationState::UseUnscaledTime);
    c.Field("Asset", &Game::Core::SpriteAnimationState::m_Asset);
    c.Field("CurrentFrame", &Game::Core::SpriteAnimationState::m_CurrentFrame);
    c.Field("Time", &Game::Core::SpriteAnimationState::m_Time);
    c.Field("Speed", &Game::Core::SpriteAnimationState::m_Speed);
    c.Field("IsPlaying", &Game::Core::SpriteAnimationState::m_IsPlaying);
    c.Field("PivotX", &Game::Core::SpriteAnimationState::PivotX);
    c.Field("PivotY", &Game::Core::SpriteAnimationState::PivotY);
    c.Field("Material", &Game::Core::SpriteAnimationState::m_Material);
    c.Field("BaseMaterial", &Game::Core::SpriteAnimationState::m_BaseMaterial);
    c.Field("TintMaterial", &Game::Core::SpriteAnimationState::m_TintMaterial);
    c.Field("HasColorProperty", &Game::Core::SpriteAnimationState::HasColorProperty);
    c.Field("Initialized", &Game::Core::SpriteAnimationState::Initialized);
    c.Field("RebuildPending", &Game::Core::SpriteAnimationState::RebuildPending);
    c.Field("Root", &Game::Core::SpriteAnimationState::m_Root);
    c.Field("KeepSurplusParts", &Game::Core::SpriteAnimationState::m_KeepSurplusParts);
    c.Field("SortingOrder", &Game::Core::SpriteAnimationState::m_SortingOrder);
    c.Field("Color", &Game::Core::SpriteAnimationState::m_Color);
    c.Field("Tint", &Game::Core::SpriteAnimationState::m_Tint);
    c.Field("FlipX", &Game::Core::SpriteAnimationState::m_FlipX);
    c.Field("PartsVisible", &Game::Core::SpriteAnimationState::m_PartsVisible);
    c.Field("UseCache", &Game::Core::SpriteAnimationState::UseCache);
    c.Method("Start", &Game::Core::SpriteAnimationState::Start);
    c.Method("OnEnable", &Game::Core::SpriteAnimationState::OnEnable);
    c.Method("ctor", &Game::Core::SpriteAnimationState::ctor);
    c.Method("Update", &Game::Core::SpriteAnimationState::Update);
}
