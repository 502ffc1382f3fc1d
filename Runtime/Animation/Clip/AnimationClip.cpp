/*
 * Holds a clip's source curves and events and turns them, through an installed builder, into the
 * runtime constant that answers length, speed and looping queries. Appending a curve changes only
 * the source lists; ClipWasModified then drops the constant and the cached time range and tells
 * users and legacy states. The constant is built again when EnsureMuscleClip finds none. Builder,
 * event dispatcher and legacy hook are process-wide pointers that may be null, and the messages
 * exist only after RegisterAnimationClipClasses has run. Event firing works on the unwrapped time
 * window of a playing state and repeats the event list for each lap.
 */
#include "Runtime/Animation/Clip/AnimationClip.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/Clip/AdditiveReferencePose.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Evaluation/HumanNames.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Motion::s_Type;
TypeRecord AnimationClip::s_Type;

namespace
{
constexpr int32_t kAnimatorPersistentTypeID = 95;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

AnimationEventDispatcher s_EventDispatcher = nullptr;
LegacyStateHook s_LegacyStateHook = nullptr;
// Borrowed, not owned: it is used during each build and is not freed here, so it has to outlive
// its installation.
MuscleClipBuilder* s_Builder = nullptr;

struct MotionMessages
{
    EngineMessage didModify{"OnDidModifyMotion", 0};
    EngineMessage didDelete{"OnDidDeleteMotion", 0};
    // Carries the clip whose events changed: the animator's handler takes it.
    EngineMessage didChangeEvents{"OnDidChangeMotionEvents", 0, &AnimationClip::s_Type, "AnimationClip"};
};
// Created at registration and null before that. Senders test it before taking a member's address,
// because forming that address through null would already be undefined.
MotionMessages* s_Messages = nullptr;

void SendToUsers(UserList& users, const EngineMessage* message)
{
    if (s_Messages != nullptr)
        users.SendMessage(*message);
}

// Null is ruled out first; otherwise a curve without a type would match if the lookup itself gave
// null.
bool IsAnimatorType(const TypeRecord* type)
{
    return type != nullptr && type == FindTypeByPersistentID(kAnimatorPersistentTypeID);
}

// Looks only at the first and last key, so it relies on keys being sorted by time.
template<typename Curve>
void WidenWithKeys(std::pair<float, float>& range, const Curve& curve)
{
    if (curve.GetKeyCount() == 0)
        return;
    range.first = std::min(range.first, curve.GetKey(0).time);
    range.second = std::max(range.second, curve.GetKey(curve.GetKeyCount() - 1).time);
}

// The curve given to the builder: a copy with weighted segments resampled when it has them.
template<typename Curve>
const Curve& CurveForBuild(const Curve& curve, Curve& resampled, float sampleRate)
{
    // The result refers to one of the two arguments, so `resampled` must stay alive until the
    // builder has taken the curve. A weighted segment needs two keys, and if baking fails the
    // original curve is used.
    if (curve.GetKeyCount() >= 2 && curve.HasWeightedKeys() && curve.BakeWeightedSegments(resampled, sampleRate))
        return resampled;
    return curve;
}

// The format must take exactly three strings, in this order: attribute, path part, clip name.
void LogInvalidCurveType(const char* format, const core::string& attribute, const core::string& pathPart, const AnimationClip& clip)
{
    const core::string message = FormatString(format, attribute.c_str(), pathPart.c_str(), clip.GetName());
    DebugStringToFile(message.c_str(), "", 0, kLogModeError, clip.GetInstanceID());
}
} // namespace

// Motion.

Motion::Motion(MemLabelId label, int creationMode) : NamedObject(label, creationMode), m_UserList(this)
{
}

void Motion::DetachDependents()
{
    m_UserList.Clear();
    m_Dependants.DetachAll();
}

// Hooks and services.

void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher)
{
    s_EventDispatcher = dispatcher;
}

AnimationEventDispatcher GetAnimationEventDispatcher()
{
    return s_EventDispatcher;
}

void SetLegacyStateHook(LegacyStateHook hook)
{
    s_LegacyStateHook = hook;
}

void SetMuscleClipBuilder(MuscleClipBuilder* builder)
{
    s_Builder = builder;
}

MuscleClipBuilder* GetMuscleClipBuilder()
{
    return s_Builder;
}

// Names are matched by the CRC32 of their text, not by comparing strings.
int GetBuiltinBindingIndex(const char* attribute)
{
    // The vocabulary is built on first use when the animation module has not built it.
    if (kolvex::human::GetHumanCurveName(0) == nullptr)
        kolvex::human::BuildHumanCurveNameTable();
    return kolvex::human::FindHumanCurveIndex(CRC32::ComputeText(attribute));
}

// The clip.

AnimationClip::AnimationClip(MemLabelId label, int creationMode)
    : Motion(label, creationMode), m_RotationCurves(kMemAnimation), m_EulerCurves(kMemAnimation), m_PositionCurves(kMemAnimation),
      m_ScaleCurves(kMemAnimation), m_FloatCurves(kMemAnimation), m_PPtrCurves(kMemAnimation), m_Events(kMemAnimation),
      m_MuscleClipAllocator(kolvex::memory::ChainedAllocator::kDefaultBlockSize, kMemAnimation), m_CachedRange(kInfinity, -kInfinity)
{
}

AnimationClip::~AnimationClip()
{
    ClearMuscleClip();
}

// The hook receives the list of linked states with the clip they should now use, or null when the
// clip is going away.
void AnimationClip::NotifyLegacyStates(AnimationClip* clip)
{
    if (s_LegacyStateHook != nullptr)
        s_LegacyStateHook(clip, m_LegacyStates);
}

// The order matters: legacy states are told while they are still linked, and users get the delete
// message before DetachDependents clears the list it is sent through.
void AnimationClip::CleanupBeforeDestroy()
{
    NotifyLegacyStates(nullptr);
    // Each pass unlinks the head, which is what makes the loop end.
    while (ListNode<LegacyStateLink>* node = m_LegacyStates.first())
        node->RemoveFromList();
    if (s_Messages != nullptr)
        SendToUsers(m_UserList, &s_Messages->didDelete);
    DetachDependents();
    Motion::CleanupBeforeDestroy();
}

void AnimationClip::OnLoaded(int loadMode)
{
    Motion::OnLoaded(loadMode);
    if (s_Messages != nullptr)
        SendToUsers(m_UserList, &s_Messages->didModify);
    // Loading may have replaced curves and events, so a range cached earlier no longer applies.
    ResetRangeCache();
    NotifyLegacyStates(this);
}

void AnimationClip::SetName(const char* name)
{
    // A copy, because the pointer from GetName need not survive the rename. Setting the same name
    // again sends no message.
    const core::string previous(GetName(), kMemTempAlloc);
    Motion::SetName(name);
    if (previous != GetName() && s_Messages != nullptr)
        SendToUsers(m_UserList, &s_Messages->didModify);
}

// Reads the built constant and does not trigger a build, so the length is 0 until one exists.
float AnimationClip::GetLength() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0, 0, 0);
    const kolvex::float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

// Scales the linear speed by 1 + (angular / 2)^2. A velocity of (3, 0, 4) has length 5; with an
// angular speed of 2 the half is 1 and the result is 10.
float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const float length = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    const double half = double(GetAverageAngularSpeed()) * 0.5;
    return float(double(length) * (1.0 + half * half));
}

bool AnimationClip::IsHumanMotion() const
{
    if (m_MuscleClip != nullptr)
    {
        // Built-in indices 0 to 13 do not make a clip human; one used index from 14 up does. Once
        // a constant exists it decides alone, and the curves are not consulted. The curve test
        // below uses the same threshold.
        for (int i = 14; i < kolvex::kBuiltinBindingCount; ++i)
        {
            if (m_MuscleClip->m_IndexArray[i] != -1)
                return true;
        }
        return false;
    }
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (IsAnimatorType(curve.classID) && GetBuiltinBindingIndex(curve.attribute.c_str()) > 13)
            return true;
    }
    return false;
}

bool AnimationClip::IsLooping() const
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

// The inverted infinities mean "not computed". They also suit min and max, as the first real time
// replaces both ends.
void AnimationClip::ResetRangeCache()
{
    m_CachedRange = {kInfinity, -kInfinity};
}

// Dependents are notified first, while the constant's memory is still valid. The constant is built
// inside the clip's own allocator, so it is released by the reset as a whole and not deleted
// singly; the pointer must be nulled along with it.
void AnimationClip::ClearMuscleClip()
{
    NotifyDependents(0);
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_MuscleClipAllocator.Reset();
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
}

// A legacy clip gets no constant, so for it each call goes through GenerateMuscleClip again and
// still leaves null.
void AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip == nullptr)
        GenerateMuscleClip();
}

// Rebuilds the constant from the source curves in one pass: open the builder with the time range,
// feed it each kind of curve, then create the constant and apply the settings. The root and motion
// flags are computed even without a builder.
void AnimationClip::GenerateMuscleClip()
{
    ClearMuscleClip();
    if (IsLegacy())
        return;
    MuscleClipBuilder* builder = s_Builder;
    // The cached range may include the old constant's start and stop times. With the constant
    // cleared and the cache reset, the range comes from curves and events alone.
    ResetRangeCache();
    const std::pair<float, float> range = GetRange();
    if (builder != nullptr)
        builder->Begin(range.first, range.second, !m_Events.empty(), m_SampleRate);

    m_HasGenericRootTransform = false;
    m_HasMotionFloatCurves = false;
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (!IsAnimatorType(curve.classID))
            continue;
        // Unknown names give -1, which compares above 6 as unsigned.
        if (uint32_t(GetBuiltinBindingIndex(curve.attribute.c_str())) < 7)
        {
            m_HasMotionFloatCurves = true;
            break;
        }
    }

    for (const Vector3Curve& record : m_PositionCurves)
    {
        // Declared per iteration because the curve handed to the builder may be this local.
        AnimationCurveVec3 resampled;
        // An empty path is the root. Position, rotation and Euler curves on it set this flag;
        // scale curves do not.
        m_HasGenericRootTransform = m_HasGenericRootTransform || record.path.empty();
        if (builder != nullptr)
            builder->AddPositionCurve(CurveForBuild(record.curve, resampled, m_SampleRate), record.path, m_UseHighQualityCurve);
    }
    for (const QuaternionCurve& record : m_RotationCurves)
    {
        AnimationCurveQuat resampled;
        m_HasGenericRootTransform = m_HasGenericRootTransform || record.path.empty();
        if (builder != nullptr)
            builder->AddRotationCurve(CurveForBuild(record.curve, resampled, m_SampleRate), record.path, m_UseHighQualityCurve);
    }
    for (const Vector3Curve& record : m_EulerCurves)
    {
        AnimationCurveVec3 resampled;
        m_HasGenericRootTransform = m_HasGenericRootTransform || record.path.empty();
        if (builder != nullptr)
            builder->AddEulerCurve(CurveForBuild(record.curve, resampled, m_SampleRate), record.path, m_UseHighQualityCurve);
    }
    for (const Vector3Curve& record : m_ScaleCurves)
    {
        AnimationCurveVec3 resampled;
        if (builder != nullptr)
            builder->AddScaleCurve(CurveForBuild(record.curve, resampled, m_SampleRate), record.path, m_UseHighQualityCurve);
    }
    for (const FloatCurve& record : m_FloatCurves)
    {
        // A curve without a type is reported and left out, and the rest of the clip is still
        // built.
        if (record.classID == nullptr)
        {
            const core::string pathPart = record.path.empty() ? core::string() : core::string(" (") + record.path + ")";
            LogInvalidCurveType("Can't use curve '%s'%s in clip '%s', because curve type is invalid.", record.attribute, pathPart, *this);
            continue;
        }
        AnimationCurve resampled;
        GenericBinding binding;
        if (builder != nullptr)
        {
            // The false marks a float binding; object reference curves below pass true.
            builder->CreateGenericBinding(record.path, record.classID, record.script, record.attribute, false, binding);
            builder->AddFloatCurve(CurveForBuild(record.curve, resampled, m_SampleRate), binding, m_UseHighQualityCurve);
        }
    }
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.classID == nullptr)
        {
            const core::string pathPart = record.path.empty() ? core::string() : core::string("(") + record.path + ")";
            LogInvalidCurveType("Can't use curve '%s' %s in clip '%s', because curve type is invalid.", record.attribute, pathPart, *this);
            continue;
        }
        GenericBinding binding;
        // An object reference curve without keys is dropped silently, unlike one without a type.
        if (builder != nullptr && !record.curve.empty())
        {
            builder->CreateGenericBinding(record.path, record.classID, record.script, record.attribute, true, binding);
            builder->AddPPtrCurve(record.curve, binding);
        }
    }

    if (builder != nullptr && builder->HasCurves())
    {
        // The constant is still null while the arguments are evaluated, so IsHumanMotion answers
        // from the float curves here. In the settings call below it answers from the new
        // constant's index array.
        m_MuscleClip = builder->CreateMuscleClip(m_Settings, IsHumanMotion(), m_ClipBindingConstant, m_MuscleClipAllocator);
        if (m_MuscleClip != nullptr)
        {
            m_MuscleClipSize = kolvex::GetClipMuscleConstantBlockSize(*m_MuscleClip);
            ApplyClipSettings(m_Settings, IsHumanMotion(), *m_MuscleClip, m_MuscleClipAllocator);
            return;
        }
    }
    // Reached without a builder, without curves or when creation failed. The default constant lets
    // queries work and keeps EnsureMuscleClip from rebuilding on each call.
    m_MuscleClip = kolvex::CreateClipMuscleConstant(m_MuscleClipAllocator);
    m_MuscleClipSize = 0;
}

void AnimationClip::ApplyClipSettings(const AnimationClipSettings& settings, bool human, kolvex::ClipMuscleConstant& constant,
                                      kolvex::memory::RuntimeBaseAllocator& allocator)
{
    // The plain settings are copied first, so they take effect without a builder and are in place
    // when the motion data is computed.
    constant.m_StartTime = settings.startTime;
    constant.m_StopTime = settings.stopTime;
    constant.m_OrientationOffsetY = settings.orientationOffsetY;
    constant.m_Level = settings.level;
    constant.m_CycleOffset = settings.cycleOffset;
    constant.m_LoopTime = settings.loopTime;
    constant.m_LoopBlend = settings.loopBlend;
    constant.m_LoopBlendOrientation = settings.loopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.loopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.loopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.keepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.keepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.keepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.heightFromFeet;
    constant.m_Mirror = settings.mirror;
    MuscleClipBuilder* builder = s_Builder;
    if (builder == nullptr)
        return;
    builder->ComputeMotionData(constant, human, allocator);
    if (!settings.hasAdditiveReferencePose)
        return;
    Object* referenceObject = settings.additiveReferencePoseClip != 0 ? Object::IDToPointer(settings.additiveReferencePoseClip) : nullptr;
    // The ID may name an object of another type, so the type is checked before the cast. A missing
    // reference just leaves the clip without a reference pose.
    if (referenceObject == nullptr || !referenceObject->IsDerivedFrom(&AnimationClip::s_Type))
        return;
    AnimationClip* reference = static_cast<AnimationClip*>(referenceObject);
    // The reference's own build finds this clip's constant in place, so clips that name
    // each other do not build each other again.
    reference->EnsureMuscleClip();
    dynamic_array<ClipPairBinding> bindings(kMemTempAlloc);
    // This clip goes first and the reference second, which fixes the meaning of offsets 0 and 1 in
    // the bindings.
    if (!builder->CollectClipPairBindings(*this, *reference, bindings))
        return;
    // The constant can be null here, as a legacy reference builds none.
    if (const kolvex::ClipMuscleConstant* referenceConstant = reference->GetRuntimeMuscleClip())
        ComputeAdditiveReferencePose(constant, *referenceConstant, bindings, allocator, settings.additiveReferencePoseTime);
}

// The constant is cleared before the message goes out, so handlers do not pick up the old one.
// Passing false keeps the constant but still drops the cached range and informs users.
void AnimationClip::ClipWasModified(bool clearMuscleClip)
{
    if (clearMuscleClip)
        ClearMuscleClip();
    if (s_Messages != nullptr)
        SendToUsers(m_UserList, &s_Messages->didModify);
    ResetRangeCache();
    NotifyLegacyStates(this);
}

// Events are kept. One notification covers all six lists.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

// Only appends, like the other Add methods: a second curve for the same path is kept beside the
// first, and neither the constant nor the cached range is touched. Call ClipWasModified(true) once
// after a batch of additions.
void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path)
{
    QuaternionCurve& record = m_RotationCurves.emplace_back();
    record.curve = curve;
    record.path = path;
}

void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    Vector3Curve& record = m_PositionCurves.emplace_back();
    record.curve = curve;
    record.path = path;
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    Vector3Curve& record = m_ScaleCurves.emplace_back();
    record.curve = curve;
    record.path = path;
}

// A null type is accepted here, but the curve is then reported and skipped at build time.
void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const core::string& path, const TypeRecord* type, const core::string& attribute, int32_t script)
{
    FloatCurve& record = m_FloatCurves.emplace_back();
    record.curve = curve;
    record.path = path;
    record.classID = type;
    record.attribute = attribute;
    record.script = script;
}

// Keys must be in time order, because GetRange takes the first and last as the extremes.
void AnimationClip::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const core::string& path, const TypeRecord* type, const core::string& attribute,
                                 int32_t script)
{
    PPtrCurve& record = m_PPtrCurves.emplace_back();
    record.curve = keys;
    record.path = path;
    record.classID = type;
    record.attribute = attribute;
    record.script = script;
}

// Computed once and cached until ResetRangeCache. Curves and events can only widen the range that
// a non-legacy clip takes from its constant.
std::pair<float, float> AnimationClip::GetRange()
{
    if (!(m_CachedRange.first == kInfinity && m_CachedRange.second == -kInfinity))
        return m_CachedRange;
    std::pair<float, float> range(kInfinity, -kInfinity);
    if (!m_Legacy && m_MuscleClip != nullptr)
        range = {m_MuscleClip->m_StartTime, m_MuscleClip->m_StopTime};
    for (const QuaternionCurve& record : m_RotationCurves)
        WidenWithKeys(range, record.curve);
    for (const Vector3Curve& record : m_EulerCurves)
        WidenWithKeys(range, record.curve);
    for (const Vector3Curve& record : m_PositionCurves)
        WidenWithKeys(range, record.curve);
    for (const Vector3Curve& record : m_ScaleCurves)
        WidenWithKeys(range, record.curve);
    for (const FloatCurve& record : m_FloatCurves)
        WidenWithKeys(range, record.curve);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        range.first = std::min(range.first, record.curve.front().time);
        // The last object reference is held for one more frame: a final key at 2.0 with a sample
        // rate of 50 ends the range at 2.02.
        range.second = std::max(range.second, record.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Events are taken to be sorted by time, and a non-finite time at either end is ignored so
        // that it cannot spoil the range.
        if (std::isfinite(m_Events.front().time))
            range.first = std::min(range.first, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            range.second = std::max(range.second, m_Events.back().time);
    }
    // Nothing contributed a time, so the clip counts as one second long. This also replaces the
    // "not computed" marker before caching.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

// Fires the events whose time was crossed between the previous and current time, in the order
// playback passed them. It relies on events sorted by time, since both loops stop at the first one
// beyond the window.
void AnimationClip::FireAnimationEvents(const ClipEventWindow& window, Object* receiver)
{
    const float current = window.currentTime;
    const float previous = window.previousTime;
    if (current == previous || m_Events.empty())
        return;
    const float length = GetLength();
    // Time is not wrapped, so a looping clip repeats its events once per lap begun. With length 2
    // and current time 5, floor(2.5) + 1 gives 3 laps, starting at 0, 2 and 4. A clip that does
    // not loop, or has no length, gets a single pass.
    auto lapCount = [&]() -> int64_t {
        if (current < length || !IsLooping() || length == 0)
            return 1;
        const double laps = std::floor(double(current) / double(length)) + 1.0;
        // Far beyond the clip's length the laps are capped rather than counted one by one.
        return laps < 1 ? 0 : laps > 1e6 ? int64_t(1e6) : int64_t(laps);
    };
    auto fire = [&](const AnimationEvent& event) {
        // Without a dispatcher events are passed over silently.
        if (s_EventDispatcher != nullptr)
            s_EventDispatcher(event, receiver, window.stateRecord, window.clipReference);
    };
    const int64_t laps = lapCount();
    if (previous < current)
    {
        // Uses the sign bit, so a speed of -0.0 also counts as backward and fires nothing in a
        // forward window.
        if (std::signbit(window.speed))
            return;
        for (int64_t lap = 0; lap < laps; ++lap)
        {
            for (const AnimationEvent& event : m_Events)
            {
                // Shifts the event into this lap. With length 2, an event at 0.5 and a window from
                // 2.5 to 5, the candidates are 0.5, 2.5 and 4.5, and only 4.5 fires.
                const float t = event.time + float(lap) * length;
                if (t > current)
                    break;
                // An event at time 0 of the last lap falls on the seam with the lap before;
                // whether it fires there is left to the window's flag.
                if (laps >= 2 && lap == laps - 1 && event.time == 0 && !window.fireAtZero)
                    continue;
                // The start of the window is exclusive and the end inclusive, so an event on the
                // boundary of two adjoining windows fires once.
                if (previous < t)
                    fire(event);
            }
        }
        return;
    }
    for (int64_t lap = 0; lap < laps; ++lap)
    {
        // Walks from last to first to keep playback order. The index is tested before it is
        // decremented, so 0 is visited without the unsigned value wrapping into the body.
        for (size_t i = m_Events.size(); i-- > 0;)
        {
            const float t = m_Events[i].time - float(lap) * length;
            // Backward, the inclusive end is again the current time. Going from 1.5 to 0.5 over
            // events at 0.5, 1.0 and 1.5 fires 1.0 and then 0.5.
            if (current <= t && t < previous)
                fire(m_Events[i]);
            if (t <= current)
                break;
        }
    }
}

// Registration.

void RegisterAnimationClipClasses()
{
    // Clips stored before these fields were renamed still read them.
    RegisterRenamedSerializedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedSerializedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
    // Makes repeated calls harmless: once the clip type is found under its ID, neither messages
    // nor classes are set up again.
    if (FindTypeByPersistentID(74) == &AnimationClip::s_Type)
        return;
    if (s_Messages == nullptr)
        s_Messages = NuvroNew<MotionMessages>(kMemAnimation);
    // The base class is registered before the clip that derives from it. Motion has no producer
    // function, so only clips can be created through the registration.
    RegisterObjectClass({&Motion::s_Type, NamedObject::GetTypeStatic(), "Motion", "", "Animation", 207, sizeof(Motion), nullptr});
    RegisterObjectClass({&AnimationClip::s_Type, &Motion::s_Type, "AnimationClip", "", "Animation", 74, sizeof(AnimationClip),
                         &ProduceObjectOfType<AnimationClip>});
}

// This and the next two getters dereference the message set directly, so they may be called only
// after RegisterAnimationClipClasses.
const EngineMessage& GetDidModifyMotionMessage()
{
    return s_Messages->didModify;
}

const EngineMessage& GetDidDeleteMotionMessage()
{
    return s_Messages->didDelete;
}

const EngineMessage& GetDidChangeMotionEventsMessage()
{
    return s_Messages->didChangeEvents;
}
