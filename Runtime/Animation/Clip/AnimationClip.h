#pragma once
// AnimationClip: the animation asset. Keyframed curves by kind, animation events in
// ascending time order, and the compiled form the animator plays (the muscle clip),
// built from the curves on demand into the clip's own chained allocator. Legacy clips
// keep only their curves. Users hear "OnDidModifyMotion" when the clip changes and
// "OnDidDeleteMotion" when it goes.

#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Clip/Motion.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Math/CompressedAnimationCurve.h"
#include "Runtime/Serialization/TransferFwd.h"

class AnimationClip;
class EngineMessage;

// The stretch of a clip's time that passed in one evaluation, as the clip playable sees it.
struct ClipEventWindow
{
    AnimationClip* clip = nullptr;
    float currentTime = 0;
    float previousTime = 0;
    void* stateRecord = nullptr;
    void* clipReference = nullptr;
    float speed = 1.0f;
    bool fireAtZero = false;
};

// Calls an event's function on the receiver's scripts (installed by the animation
// module; without it events are not delivered).
typedef void (*AnimationEventDispatcher)(const AnimationEvent& event, Object* receiver, void* stateRecord, void* clipReference);
void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher);
AnimationEventDispatcher GetAnimationEventDispatcher();

// The legacy animation's hook on clip changes: (clip or null, the clip's state list).
struct LegacyStateLink
{
};
typedef void (*LegacyStateHook)(AnimationClip* clip, List<LegacyStateLink>& states);
void SetLegacyStateHook(LegacyStateHook hook);

// Transfer option: a compressed clip neither writes nor reads its compressed rotations.
inline constexpr int kTransferSkipCompressedRotations = 0x2000000;

class AnimationClip : public Motion
{
public:
    typedef Motion Super;
    AnimationClip(MemLabelId label, int creationMode);
    ~AnimationClip() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override { m_WrapMode = 0; }
    void SetName(const char* name) override;
    // The stored form (version 6).
    NUVRO_DECLARE_FIELD_TRANSFERS;

    float GetLength() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    float GetApparentSpeed() const override;
    bool IsHumanMotion() const override;
    bool IsLooping() const override;
    bool IsLegacy() const override { return m_Legacy; }

    // The compiled clip.
    void EnsureMuscleClip();
    void GenerateMuscleClip();
    void ClearMuscleClip();
    // The settings' part of a built constant: its times, loop and keep-original flags, its
    // motion data and, with a reference clip, its additive reference pose.
    void ApplyClipSettings(const AnimationClipSettings& settings, bool human, kolvex::ClipMuscleConstant& constant, kolvex::memory::RuntimeBaseAllocator& allocator);
    // The compiled clip when it holds curves, else null.
    kolvex::ClipMuscleConstant* GetRuntimeMuscleClip() const { return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr; }
    bool HasRuntimeMuscleClip() const { return GetRuntimeMuscleClip() != nullptr; }
    kolvex::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }

    // Changes.
    void ClipWasModified(bool clearMuscleClip);
    void ClearCurves();
    void AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path);
    void AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path);
    void AddFloatCurve(const AnimationCurve& curve, const core::string& path, const TypeRecord* type, const core::string& attribute, int32_t script);
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const core::string& path, const TypeRecord* type, const core::string& attribute,
                      int32_t script);

    // (start, stop) over the compiled clip, the curves and the events; (0, 1) when
    // nothing gives a range. Cached until the next change.
    std::pair<float, float> GetRange();
    float GetRangeEnd() { return GetRange().second; }
    void FireAnimationEvents(const ClipEventWindow& window, Object* receiver);
    // The legacy animation states that play the clip (their nodes carry the states).
    List<LegacyStateLink>& GetLegacyStates() { return m_LegacyStates; }
    // The rotation curves in compressed form; keys before zero are reported once per call.
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const;
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed);

    // Fields.
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    dynamic_array<QuaternionCurve> m_RotationCurves;
    dynamic_array<Vector3Curve> m_EulerCurves;
    dynamic_array<Vector3Curve> m_PositionCurves;
    dynamic_array<Vector3Curve> m_ScaleCurves;
    dynamic_array<FloatCurve> m_FloatCurves;
    dynamic_array<PPtrCurve> m_PPtrCurves;
    dynamic_array<AnimationEvent> m_Events;
    bool m_Legacy = false;
    AnimationClipSettings m_Settings;
    bool m_HasGenericRootTransform = false;
    bool m_HasMotionFloatCurves = false;
    AnimationClipBindingConstant m_ClipBindingConstant;
    float m_Bounds[6] = {};

    kolvex::memory::ChainedAllocator& GetMuscleClipAllocator() { return m_MuscleClipAllocator; }
    void SetMuscleClip(kolvex::ClipMuscleConstant* constant, uint32_t size)
    {
        m_MuscleClip = constant;
        m_MuscleClipSize = size;
    }

private:
    void ResetRangeCache();
    template<typename Fields>
    void TransferRotationCurves(Fields& fields);
    template<typename Fields>
    void TransferMuscleClip(Fields& fields);
    void NotifyLegacyStates(AnimationClip* clip);

    kolvex::memory::ChainedAllocator m_MuscleClipAllocator;
    List<LegacyStateLink> m_LegacyStates;
    kolvex::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    std::pair<float, float> m_CachedRange;
};

// The index of a built-in animator attribute in the 200 humanoid curve names ("MotionT.x"
// .. "MotionQ.w" are 0 to 6, "RootT.x" .. "RootQ.w" 7 to 13, then goals, muscles and
// fingers), -1 for any other name.
int GetBuiltinBindingIndex(const char* attribute);

// Registers Motion (207) and AnimationClip (74) and defines the motion messages.
void RegisterAnimationClipClasses();
const EngineMessage& GetDidModifyMotionMessage();
const EngineMessage& GetDidDeleteMotionMessage();
const EngineMessage& GetDidChangeMotionEventsMessage();
