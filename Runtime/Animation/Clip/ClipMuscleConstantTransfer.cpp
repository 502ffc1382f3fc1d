/*
 * Writes, reads and describes the stored form of a clip muscle constant with one set of templates.
 * Each public function wraps its transfer in a matching fields adapter and calls TransferConstant,
 * which visits the records in stored order down to the pose, hands, goals and clip. Compile-time
 * flags of the adapter select extra work: kReading allocates arrays and a missing Clip, and
 * kChecked converts data by its stored version. The order of the calls is the format itself, so
 * moving a field changes the stream and the type tree alike.
 */
#include "Runtime/Animation/Clip/ClipMuscleConstantTransfer.h"

#include <cstring>
#include <new>

#include "Runtime/Animation/Evaluation/XformFieldTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace kolvex
{
namespace
{
// A fixed array seen as a counted sequence: written with its whole capacity, read up to
// it. Elements past the capacity are dropped; elements not read keep their values.
template<typename T>
struct FixedArrayView
{
    typedef T value_type;
    T* m_Data;
    size_t m_Capacity;
    // Starts at the capacity, so a visitor that just walks the view sees the whole array. After
    // clear and push_back it is the number of elements kept, which TransferHumanPose uses as the
    // stored count.
    size_t m_Size;

    size_t size() const { return m_Size; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    void clear() { m_Size = 0; }
    void reserve(size_t) {}
    void push_back(const T& value)
    {
        // Refusing a surplus element here, after the visitor has already read it, lets the stream
        // move past it so that later fields stay in place.
        if (m_Size < m_Capacity)
            m_Data[m_Size++] = value;
    }
};

template<typename T, size_t N>
FixedArrayView<T> ViewOf(T (&array)[N])
{
    // The view points into the caller's array, so elements read through it land directly in the
    // constant and need no copying back.
    return FixedArrayView<T>{array, N, N};
}

template<typename Fields>
void TransferFloatData(Fields& fields, float& value)
{
    fields.Basic("data", value);
}

template<typename Fields>
void TransferHumanGoal(Fields& fields, HumanGoal& goal)
{
    fields.Record("data", "HumanGoal", &goal, [&] {
        TransferXform(fields, "m_X", goal.m_X);
        fields.Basic("m_WeightT", goal.m_WeightT);
        fields.Basic("m_WeightR", goal.m_WeightR);
        TransferFloat3(fields, "m_HintT", goal.m_HintT);
        fields.Basic("m_HintWeightT", goal.m_HintWeightT);
    });
}

template<typename Fields>
void TransferHandPose(Fields& fields, const char* name, HandPose& hand)
{
    fields.Record(name, "HandPose", &hand, [&] {
        TransferXform(fields, "m_GrabX", hand.m_GrabX);
        FixedArrayView<float> dof = ViewOf(hand.m_DoFArray);
        fields.Array("m_DoFArray", dof, [&](float& value) { TransferFloatData(fields, value); }, "staticvector");
        fields.Basic("m_Override", hand.m_Override);
        fields.Basic("m_CloseOpen", hand.m_CloseOpen);
        fields.Basic("m_InOut", hand.m_InOut);
        fields.Basic("m_Grab", hand.m_Grab);
    });
}

// Version 1 kept fewer translation degrees of freedom at other places.
void ConvertTDoFFromVersion1(HumanPose& pose, size_t storedCount)
{
    // With 20 stored entries this clears index 20 alone. The caller guarantees a count of at most
    // 20.
    for (size_t i = storedCount; i <= 20; ++i)
        pose.m_TDoFArray[i] = float4{0, 0, 0, 0};
    pose.m_TDoFArray[17] = pose.m_TDoFArray[7];
    pose.m_TDoFArray[13] = pose.m_TDoFArray[6];
    // Entry 5 must be copied to 9 before the next line overwrites it from entry 4; in the other
    // order both would end with the old entry 4.
    pose.m_TDoFArray[9] = pose.m_TDoFArray[5];
    pose.m_TDoFArray[5] = pose.m_TDoFArray[4];
}

template<typename Fields>
void TransferHumanPose(Fields& fields, const char* name, HumanPose& pose)
{
    fields.Record(name, "HumanPose", &pose, [&] {
        // The version belongs to the record being visited. The check at the end of this lambda
        // therefore asks about the stored pose and not about the constant around it.
        fields.Version(kHumanPoseVersion);
        TransferXform(fields, "m_RootX", pose.m_RootX);
        TransferFloat3(fields, "m_LookAtPosition", pose.m_LookAtPosition);
        TransferFloat4(fields, "m_LookAtWeight", pose.m_LookAtWeight);
        FixedArrayView<HumanGoal> goals = ViewOf(pose.m_GoalArray);
        fields.Array("m_GoalArray", goals, [&](HumanGoal& goal) { TransferHumanGoal(fields, goal); }, "staticvector");
        TransferHandPose(fields, "m_LeftHandPose", pose.m_LeftHandPose);
        TransferHandPose(fields, "m_RightHandPose", pose.m_RightHandPose);
        FixedArrayView<float> dof = ViewOf(pose.m_DoFArray);
        fields.Array("m_DoFArray", dof, [&](float& value) { TransferFloatData(fields, value); }, "staticvector");
        FixedArrayView<float4> tdof = ViewOf(pose.m_TDoFArray);
        fields.Array("m_TDoFArray", tdof, [&](float4& value) { TransferFloat3(fields, "data", value); }, "staticvector");
        if constexpr (Fields::kChecked)
        {
            // A pose of version 1 that holds all 21 entries is left as it is. Adapters without
            // kChecked do no conversion, so their data must already be in the current form.
            if (fields.GetTransfer().IsStoredVersionAtMost(1) && tdof.size() <= 20)
                ConvertTDoFFromVersion1(pose, tdof.size());
        }
    });
}

// A counted array of the blob: visited through a temporary list; a reader allocates the
// list it read from the allocator (an empty list has no storage).
template<typename Fields, typename T, typename Element>
void TransferCountedArray(Fields& fields, const char* name, CountedArray<T>& array, memory::RuntimeBaseAllocator* allocator, Element&& element)
{
    // The list starts as a copy of the current array: a writer needs those values to visit, and a
    // reader that leaves them unchanged is recognised below.
    dynamic_array<T> list(kMemTempAlloc);
    list.assign(array.begin(), array.end());
    fields.Array(name, list, element);
    if constexpr (Fields::kReading)
    {
        // Equal contents keep their storage and allocate nothing. Testing for an empty list first
        // keeps memcmp away from a pointer that may be null.
        const bool same = list.size() == array.m_Count && (list.empty() || std::memcmp(list.data(), array.begin(), list.size() * sizeof(T)) == 0);
        if (same)
            return;
        T* data = nullptr;
        // The allocator is null when writing or building a type tree and is used in reading
        // branches only. Storage is aligned to at least four bytes, and the raw copy below
        // requires a T that can be copied bytewise.
        if (!list.empty())
            data = static_cast<T*>(allocator->Allocate(list.size() * sizeof(T), alignof(T) < 4 ? 4 : alignof(T)));
        if (data != nullptr)
            std::memcpy(data, list.data(), list.size() * sizeof(T));
        // If the allocation failed, the count becomes 0 along with the null pointer, so nobody
        // indexes a block that does not exist. The stream is already past the elements by then.
        array.m_Count = data != nullptr ? uint32_t(list.size()) : 0;
        array.m_Data.Set(data);
    }
}

template<typename Fields>
void TransferClip(Fields& fields, Clip& clip, memory::RuntimeBaseAllocator* allocator)
{
    fields.Record("data", "Clip", &clip, [&] {
        fields.Record("m_StreamedClip", "StreamedClip", &clip.m_StreamedClip, [&] {
            TransferCountedArray(fields, "data", clip.m_StreamedClip.data, allocator, [&](uint32_t& word) { fields.Basic("data", word); });
            fields.Basic("curveCount", clip.m_StreamedClip.curveCount);
        });
        fields.Record("m_DenseClip", "DenseClip", &clip.m_DenseClip, [&] {
            fields.Basic("m_FrameCount", clip.m_DenseClip.m_FrameCount);
            fields.Basic("m_CurveCount", clip.m_DenseClip.m_CurveCount);
            fields.Basic("m_SampleRate", clip.m_DenseClip.m_SampleRate);
            fields.Basic("m_BeginTime", clip.m_DenseClip.m_BeginTime);
            TransferCountedArray(fields, "m_SampleArray", clip.m_DenseClip.m_SampleArray, allocator, [&](float& value) { TransferFloatData(fields, value); });
        });
        fields.Record("m_ConstantClip", "ConstantClip", &clip.m_ConstantClip, [&] {
            TransferCountedArray(fields, "data", clip.m_ConstantClip.data, allocator, [&](float& value) { TransferFloatData(fields, value); });
        });
    });
}

template<typename Fields>
void TransferConstant(Fields& fields, const char* name, ClipMuscleConstant& constant, memory::RuntimeBaseAllocator* allocator)
{
    fields.Record(name, "ClipMuscleConstant", &constant, [&] {
        fields.Version(kClipMuscleConstantVersion);
        TransferHumanPose(fields, "m_DeltaPose", constant.m_DeltaPose);
        TransferXform(fields, "m_StartX", constant.m_StartX);
        TransferXform(fields, "m_StopX", constant.m_StopX);
        TransferXform(fields, "m_LeftFootStartX", constant.m_LeftFootStartX);
        TransferXform(fields, "m_RightFootStartX", constant.m_RightFootStartX);
        TransferFloat3(fields, "m_AverageSpeed", constant.m_AverageSpeed);

        // A constant without a Clip is written with an empty one; a reader makes one.
        Clip emptyClip;
        // Stays null when a constant without a Clip is written, so writing does not change the
        // constant; the local empty Clip is visited in its place.
        Clip* clip = constant.m_Clip.Get();
        if constexpr (Fields::kReading)
        {
            if (clip == nullptr)
            {
                void* memory = allocator->Allocate(sizeof(Clip), alignof(Clip));
                // On a failed allocation the pointer stays null and the reader fills the local
                // empty Clip, which is then discarded. The fields behind the clip are still read
                // from the right place.
                if (memory != nullptr)
                {
                    clip = new (memory) Clip();
                    constant.m_Clip.Set(clip);
                }
            }
        }
        fields.Record("m_Clip", "OffsetPtr", &constant.m_Clip, [&] { TransferClip(fields, clip != nullptr ? *clip : emptyClip, allocator); });

        fields.Basic("m_StartTime", constant.m_StartTime);
        fields.Basic("m_StopTime", constant.m_StopTime);
        fields.Basic("m_OrientationOffsetY", constant.m_OrientationOffsetY);
        fields.Basic("m_Level", constant.m_Level);
        fields.Basic("m_CycleOffset", constant.m_CycleOffset);
        fields.Basic("m_AverageAngularSpeed", constant.m_AverageAngularSpeed);
        FixedArrayView<int32_t> indices = ViewOf(constant.m_IndexArray);
        fields.Array("m_IndexArray", indices, [&](int32_t& index) { fields.Basic("data", index); }, "staticvector");
        TransferCountedArray(fields, "m_ValueArrayDelta", constant.m_ValueArrayDelta, allocator, [&](ValueDelta& delta) {
            fields.Record("data", "ValueDelta", &delta, [&] {
                fields.Basic("m_Start", delta.m_Start);
                fields.Basic("m_Stop", delta.m_Stop);
            });
        });
        TransferCountedArray(fields, "m_ValueArrayReferencePose", constant.m_ValueArrayReferencePose, allocator,
                             [&](float& value) { TransferFloatData(fields, value); });
        fields.Basic("m_Mirror", constant.m_Mirror);
        fields.Basic("m_LoopTime", constant.m_LoopTime);
        fields.Basic("m_LoopBlend", constant.m_LoopBlend);
        if constexpr (Fields::kChecked)
        {
            // This has to follow the visit of m_LoopBlend, its source. The m_LoopTime just read is
            // overwritten.
            if (fields.GetTransfer().IsStoredVersionAtMost(1))
                constant.m_LoopTime = constant.m_LoopBlend;
        }
        fields.Basic("m_LoopBlendOrientation", constant.m_LoopBlendOrientation);
        fields.Basic("m_LoopBlendPositionY", constant.m_LoopBlendPositionY);
        fields.Basic("m_LoopBlendPositionXZ", constant.m_LoopBlendPositionXZ);
        fields.Basic("m_StartAtOrigin", constant.m_StartAtOrigin);
        fields.Basic("m_KeepOriginalOrientation", constant.m_KeepOriginalOrientation);
        fields.Basic("m_KeepOriginalPositionY", constant.m_KeepOriginalPositionY);
        fields.Basic("m_KeepOriginalPositionXZ", constant.m_KeepOriginalPositionXZ);
        fields.Basic("m_HeightFromFeet", constant.m_HeightFromFeet);
        // The eleven flags take one byte each, so one byte of padding brings them to twelve.
        fields.Align();
        if constexpr (Fields::kChecked)
        {
            // Three humanoid names were inserted before index 51.
            if (fields.GetTransfer().IsStoredVersionAtMost(2))
            {
                // Running downward copies each entry before it is overwritten: 196 goes to 199
                // first and 48 to 51 last. Running upward would spread the value of entry 48 to
                // 51, 54, 57 and onward.
                for (int i = 196; i >= 48; --i)
                    constant.m_IndexArray[i + 3] = constant.m_IndexArray[i];
            }
        }
    });
}
} // namespace

void WriteClipMuscleConstant(StreamWriteTransfer& transfer, const ClipMuscleConstant& constant)
{
    StreamWriteFields fields(transfer);
    // The shared template takes a non-const constant. The cast and the null allocator hold up
    // because the assignments and allocations sit behind kReading or kChecked; new code outside
    // those branches must not modify the constant.
    TransferConstant(fields, "m_MuscleClip", const_cast<ClipMuscleConstant&>(constant), nullptr);
}

bool ReadClipMuscleConstant(StreamReadTransfer& transfer, ClipMuscleConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    StreamReadFields fields(transfer);
    TransferConstant(fields, "m_MuscleClip", constant, &allocator);
    // Failure is asked for once, after the whole walk, and not field by field.
    return !transfer.HasFailed();
}

void BuildClipMuscleConstantTypeTree(TypeTreeTransfer& transfer, const char* name, const ClipMuscleConstant& constant)
{
    TypeTreeFields fields(transfer);
    // A constant without a Clip still yields the full clip structure, since the empty Clip is
    // visited for it.
    TransferConstant(fields, name, const_cast<ClipMuscleConstant&>(constant), nullptr);
}

void ReadClipMuscleConstantChecked(CheckedReadTransfer& transfer, const char* name, ClipMuscleConstant& constant, memory::RuntimeBaseAllocator& allocator)
{
    // No result is returned, so a caller that needs to know about truncated data must ask the
    // transfer's cached reader afterwards.
    CheckedReadFields fields(transfer);
    TransferConstant(fields, name, constant, &allocator);
}
} // namespace kolvex
