// The stored form of an animation clip (version 6), after the named-object part:
//   m_Legacy, m_Compressed, m_UseHighQualityCurve, align; m_RotationCurves (empty when
//   compressed), m_CompressedRotationCurves (empty when not; absent when compressed
//   under kTransferSkipCompressedRotations); the Euler, position, scale, float and
//   object-reference curves; m_SampleRate, m_WrapMode, m_Bounds; m_MuscleClipSize and
//   m_MuscleClip; m_ClipBindingConstant; m_HasGenericRootTransform,
//   m_HasMotionFloatCurves, align; m_Events. Every list is followed by an alignment.

#include "Runtime/Animation/Clip/AnimationClip.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Animation/Clip/ClipMuscleConstantTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/PackedBitVectorTransfer.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kListFlags = 0x1;
constexpr uint32_t kHiddenFlags = 0x10;
constexpr int32_t kAnimatorTypeID = 95;
// The block form of a constant with an empty Clip.
constexpr uint64_t kEmptyClipBlockSize = sizeof(kolvex::ClipMuscleConstant) + sizeof(kolvex::Clip);

// These tell the passes apart at compile time. Under if constexpr the branches not taken are never
// instantiated, so a branch may call functions that only its own transfer class has.
template<typename Fields>
constexpr bool IsTypeTree = std::is_same_v<Fields, TypeTreeFields>;
template<typename Fields>
constexpr bool IsStreamWrite = std::is_same_v<Fields, StreamWriteFields>;
template<typename Fields>
constexpr bool IsStreamRead = std::is_same_v<Fields, StreamReadFields>;

// The records keep plain instance IDs, while the stored form wants object references. The ID is
// wrapped for the transfer and taken back afterwards, which leaves it unchanged when writing.
template<typename Fields>
void TransferReference(Fields& fields, const char* name, int32_t& instanceID, const char* className)
{
    PPtr<Object> reference(instanceID);
    fields.Reference(name, reference, className);
    instanceID = reference.GetInstanceID();
}

// A type stored as its persistent ID, -1 for none; an ID without a registered type gets
// the registry's placeholder record.
template<typename Fields>
void TransferType(Fields& fields, const char* name, const TypeRecord*& type)
{
    int32_t id = type != nullptr ? type->persistentTypeID : -1;
    fields.Basic(name, id, 0, "Type*");
    // Only a reading pass may replace the pointer. The placeholder matters because a null type
    // means "none", and such a curve is left out of the compiled clip.
    if constexpr (Fields::kReading)
    {
        if (id == -1)
            type = nullptr;
        else if (const TypeRecord* found = FindTypeByPersistentID(id))
            type = found;
        else
            type = GetOrCreateUnregisteredType(id);
    }
}

// The curve comes before the path, the reverse of the struct. The order of these calls is the
// stored layout, so it cannot follow the struct.
template<typename Fields>
void TransferQuaternionCurve(Fields& fields, QuaternionCurve& record)
{
    fields.Record("data", "QuaternionCurve", &record, [&] {
        TransferMemberValue(fields, "curve", record.curve);
        fields.String("path", record.path);
    });
}

// Shared by the Euler, position and scale lists, which differ in name only; a change here changes
// the layout of all three.
template<typename Fields>
void TransferVector3Curves(Fields& fields, const char* name, dynamic_array<Vector3Curve>& curves)
{
    fields.Array(name, curves, [&](Vector3Curve& record) {
        fields.Record("data", "Vector3Curve", &record, [&] {
            TransferMemberValue(fields, "curve", record.curve);
            fields.String("path", record.path);
        });
    }, "vector", kListFlags);
    fields.Align();
}

// Stores just the number of items and the packed bytes. The byte array can end off a boundary, so
// it is aligned before the record closes.
template<typename Fields>
void TransferPackedQuats(Fields& fields, const char* name, PackedQuatVector& vector)
{
    fields.Record(name, "PackedBitVector", &vector, [&] {
        fields.Basic("m_NumItems", vector.m_NumItems);
        TransferBasicArray(fields, "m_Data", vector.m_Data);
        fields.Align();
    });
    fields.Align();
}

// Handles whatever list it is given and does not look at m_Compressed; the caller decides whether
// the list is filled, empty or not transferred at all.
template<typename Fields>
void TransferCompressedCurves(Fields& fields, dynamic_array<CompressedAnimationCurve>& curves)
{
    fields.Array("m_CompressedRotationCurves", curves, [&](CompressedAnimationCurve& record) {
        fields.Record("data", "CompressedAnimationCurve", &record, [&] {
            fields.String("m_Path", record.m_Path);
            fields.Align();
            TransferPackedIntVector(fields, "m_Times", record.m_Times);
            TransferPackedQuats(fields, "m_Values", record.m_Values);
            TransferPackedFloatVector(fields, "m_Slopes", record.m_Slopes);
            fields.Basic("m_PreInfinity", record.m_PreInfinity);
            fields.Basic("m_PostInfinity", record.m_PostInfinity);
        });
    }, "vector", kListFlags);
    fields.Align();
}

template<typename Fields>
void TransferEvent(Fields& fields, AnimationEvent& event)
{
    fields.Record("data", "AnimationEvent", &event, [&] {
        fields.Basic("time", event.time);
        fields.String("functionName", event.functionName);
        fields.String("data", event.data);
        // Goes out as an object reference and not as a number, unlike intParameter below.
        TransferReference(fields, "objectReferenceParameter", event.objectReferenceParameter, "Object");
        fields.Basic("floatParameter", event.floatParameter);
        fields.Basic("intParameter", event.intParameter);
        fields.Basic("messageOptions", event.messageOptions);
    });
}

template<typename Fields>
void TransferBinding(Fields& fields, GenericBinding& binding)
{
    fields.Record("data", "GenericBinding", &binding, [&] {
        fields.Version(2);
        fields.Basic("path", binding.path);
        fields.Basic("attribute", binding.attribute);
        TransferReference(fields, "script", binding.script, "Object");
        // Remembers whether the type came in its old form, since typeID must then not be read as
        // well.
        bool readOldType = false;
        if constexpr (Fields::kChecked)
        {
            // Only a checked read can ask for the stored version. The other passes go straight to
            // the current layout.
            if (fields.GetTransfer().IsStoredVersionAtMost(1))
            {
                // Older data names the bound type instead of storing its ID.
                const TypeRecord* type = nullptr;
                TransferType(fields, "classID", type);
                // The lookup returns a record, but the binding keeps only the ID. A stored -1
                // comes back as null and becomes -1 again.
                binding.typeID = type != nullptr ? type->persistentTypeID : -1;
                readOldType = true;
            }
        }
        if (!readOldType)
            fields.Basic("typeID", binding.typeID);
        // These two fields are single bytes, so the alignment after them is needed to bring the
        // next binding back to a boundary.
        fields.Basic("customType", binding.customType);
        fields.Basic("isPPtrCurve", binding.isPPtrCurve);
        fields.Align();
    });
}

// The two tables are paired by index: entry i of the first is renamed to entry i of the second, so
// "MotionT.y" becomes "RootT.y". Their order must stay the same.
const char* const kMotionNames[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w"};
const char* const kRootNames[] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w"};
} // namespace

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const
{
    compressed.clear();
    // The output gets one default record per curve up front, so that compressed[i] can be filled
    // from curve i.
    compressed.resize_initialized(m_RotationCurves.size(), CompressedAnimationCurve());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& record = m_RotationCurves[i];
        // Looking at the first key is enough, as keys are in ascending time order. The small
        // tolerance ignores rounding: a first key at -0.000005 passes, one at -0.01 is reported.
        if (!reported && record.curve.GetKeyCount() > 0 && record.curve.GetKey(0).time < -0.00001f)
        {
            const core::string message = FormatString(
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in "
                "compressed animation clips!",
                GetName());
            DebugStringToFile(message.c_str(), "", 0, kLogModeLog, GetInstanceID());
            reported = true;
        }
        // The curve is compressed even when the message above was logged; the report does not stop
        // the transfer.
        CompressQuatCurve(compressed[i], record.curve, record.path);
    }
}

void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    // The list is replaced, not extended, so an empty input leaves the clip without rotation
    // curves.
    m_RotationCurves.clear();
    // This is an upper bound: with three records of which one is dropped, two curves remain. An
    // index into the result need not match the index of its record.
    m_RotationCurves.reserve(compressed.size());
    for (const CompressedAnimationCurve& record : compressed)
    {
        // A new curve for each record, so whatever a failed decompression left in it is thrown
        // away with it.
        QuaternionCurve curve;
        // A record whose vectors do not fit its data is dropped.
        if (DecompressQuatCurve(record, curve.curve, curve.path))
            m_RotationCurves.push_back(std::move(curve));
    }
}

// A clip keeps its rotations in one of two stored lists, chosen by m_Compressed, which must have
// been transferred before. Both lists are part of the layout, and the one not in use is empty.
// With the skip option a compressed clip has no second list at all, and the early returns of both
// branches have to agree on that.
template<typename Fields>
void AnimationClip::TransferRotationCurves(Fields& fields)
{
    const bool skipCompressed = (fields.GetTransfer().GetOptions() & kTransferSkipCompressedRotations) != 0;
    if constexpr (Fields::kReading)
    {
        // Read under the clip's own label: the read list becomes the clip's by a swap, and
        // temporary memory (a loading thread's stack allocator) would go with its thread.
        dynamic_array<QuaternionCurve> stored(m_RotationCurves.get_memory_label());
        // Read for a compressed clip too, although its result is not used then: the list is in the
        // data and has to be passed to reach the next field.
        fields.Array("m_RotationCurves", stored, [&](QuaternionCurve& record) { TransferQuaternionCurve(fields, record); }, "vector", kListFlags);
        fields.Align();
        if (!m_Compressed)
            m_RotationCurves.swap(stored);
        // In this case the compressed list was not written. Reading on would take the bytes of the
        // Euler curves for it. A clip that is not compressed goes on, since its empty list is
        // there.
        if (m_Compressed && skipCompressed)
            return;
        // Temporary memory will do here, because the records are decompressed into the clip before
        // this function ends and are not swapped in.
        dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
        TransferCompressedCurves(fields, compressed);
        // A checked read can meet data without this field. Decompressing the empty list would then
        // clear the rotation curves, so the clip keeps those it has.
        bool present = true;
        if constexpr (Fields::kChecked)
            present = fields.DidReadLastField();
        if (m_Compressed && present)
            DecompressRotationCurves(compressed);
    }
    else
    {
        // A compressed clip writes this empty list in place of its rotations, and m_RotationCurves
        // itself is left as it is.
        dynamic_array<QuaternionCurve> empty(kMemTempAlloc);
        dynamic_array<QuaternionCurve>& rotations = m_Compressed ? empty : m_RotationCurves;
        fields.Array("m_RotationCurves", rotations, [&](QuaternionCurve& record) { TransferQuaternionCurve(fields, record); }, "vector", kListFlags);
        fields.Align();
        if (m_Compressed && skipCompressed)
            return;
        dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
        // Only the stream write needs the real data. The other passes in this branch go through
        // with an empty list and are spared the work and the report about negative keys.
        if constexpr (IsStreamWrite<Fields>)
        {
            if (m_Compressed)
                CompressRotationCurves(compressed);
        }
        TransferCompressedCurves(fields, compressed);
    }
}

template<typename Fields>
void AnimationClip::TransferMuscleClip(Fields& fields)
{
    // The size comes before the constant so that a reader can reserve memory before it builds
    // anything.
    fields.Basic("m_MuscleClipSize", m_MuscleClipSize);
    if constexpr (IsTypeTree<Fields>)
    {
        // The tree describes the layout and not this clip's data, so a default constant serves
        // when the clip has none.
        kolvex::ClipMuscleConstant defaults;
        kolvex::BuildClipMuscleConstantTypeTree(fields.GetTransfer(), "m_MuscleClip", m_MuscleClip != nullptr ? *m_MuscleClip : defaults);
    }
    else if constexpr (IsStreamWrite<Fields>)
    {
        // The readers below expect a constant for any clip, so one that was never built gets a
        // default constant to write.
        if (m_MuscleClip == nullptr)
            m_MuscleClip = kolvex::CreateClipMuscleConstant(m_MuscleClipAllocator);
        kolvex::WriteClipMuscleConstant(fields.GetTransfer(), *m_MuscleClip);
    }
    else if constexpr (Fields::kReading)
    {
        // An existing constant is read into again. Memory is reserved and a constant created only
        // for a clip that has none.
        if (m_MuscleClip == nullptr)
        {
            // The stored size is outside input: the constant and its arrays cannot take
            // more than the block of an empty clip plus the bytes that are left.
            uint64_t remaining = 0;
            if constexpr (Fields::kChecked)
                remaining = fields.GetTransfer().GetRemainingInObject();
            else
                remaining = fields.GetTransfer().GetRemaining();
            // A stored size of 4000000000 with 100 bytes left fails this test and reserves
            // nothing. The read goes on without it, as the reservation only puts the memory in
            // place ahead of time. A size of 0 has nothing to reserve.
            if (m_MuscleClipSize != 0 && m_MuscleClipSize <= kEmptyClipBlockSize + remaining)
                m_MuscleClipAllocator.Reserve(m_MuscleClipSize);
            m_MuscleClip = kolvex::CreateClipMuscleConstant(m_MuscleClipAllocator);
        }
        // Without a constant there is nowhere to read to. The size may stay non-zero here, but
        // GetRuntimeMuscleClip also tests the pointer and still answers null.
        if (m_MuscleClip == nullptr)
            return;
        if constexpr (Fields::kChecked)
            kolvex::ReadClipMuscleConstantChecked(fields.GetTransfer(), "m_MuscleClip", *m_MuscleClip, m_MuscleClipAllocator);
        else
            kolvex::ReadClipMuscleConstant(fields.GetTransfer(), *m_MuscleClip, m_MuscleClipAllocator);
        // The stored size is only a mark (0: empty default constant); a non-zero size is
        // the block size of what was really read.
        if (m_MuscleClipSize != 0)
            m_MuscleClipSize = kolvex::GetClipMuscleConstantBlockSize(*m_MuscleClip);
    }
}

template<typename Fields>
void AnimationClip::TransferFields(Fields& fields)
{
    // Has to come first, since the checks for older versions below depend on it. A change to the
    // stored layout needs a new number and a branch for the old one.
    fields.Version(6);
    fields.Basic("m_Legacy", m_Legacy);
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(5))
        {
            // Versions up to 5 stored a number in place of the flag, and 1 means legacy. Starting
            // at 1 makes data without the field legacy as well, while a stored 2 gives false.
            int32_t animationType = 1;
            fields.Basic("m_AnimationType", animationType);
            m_Legacy = animationType == 1;
        }
    }
    // Must be known before the rotation curves, because TransferRotationCurves chooses between its
    // two lists by it.
    fields.Basic("m_Compressed", m_Compressed, kHiddenFlags);
    fields.Basic("m_UseHighQualityCurve", m_UseHighQualityCurve, kHiddenFlags);
    // Closes the run of single-byte flags, so that the first list starts on a boundary.
    fields.Align();
    TransferRotationCurves(fields);
    TransferVector3Curves(fields, "m_EulerCurves", m_EulerCurves);
    TransferVector3Curves(fields, "m_PositionCurves", m_PositionCurves);
    TransferVector3Curves(fields, "m_ScaleCurves", m_ScaleCurves);
    fields.Array("m_FloatCurves", m_FloatCurves, [&](FloatCurve& record) {
        fields.Record("data", "FloatCurve", &record, [&] {
            TransferMemberValue(fields, "curve", record.curve);
            // In float and reference curves the attribute is stored before the path, the reverse
            // of their structs.
            fields.String("attribute", record.attribute);
            fields.String("path", record.path);
            TransferType(fields, "classID", record.classID);
            TransferReference(fields, "script", record.script, "NovaScript");
        });
    }, "vector", kListFlags);
    fields.Align();
    fields.Array("m_PPtrCurves", m_PPtrCurves, [&](PPtrCurve& record) {
        fields.Record("data", "PPtrCurve", &record, [&] {
            fields.Array("curve", record.curve, [&](PPtrKeyframe& key) {
                fields.Record("data", "PPtrKeyframe", &key, [&] {
                    fields.Basic("time", key.time);
                    TransferReference(fields, "value", key.value, "Object");
                });
            });
            // This alignment ends the inner key list, before the strings of the same record.
            fields.Align();
            fields.String("attribute", record.attribute);
            fields.String("path", record.path);
            TransferType(fields, "classID", record.classID);
            TransferReference(fields, "script", record.script, "NovaScript");
        });
    }, "vector", kListFlags);
    fields.Align();
    fields.Basic("m_SampleRate", m_SampleRate);
    fields.Basic("m_WrapMode", m_WrapMode);
    // Six floats are stored as two named vectors: half 0 takes elements 0 to 2 as the center, half
    // 1 takes elements 3 to 5 as the extent.
    fields.Record("m_Bounds", "AABB", m_Bounds, [&] {
        for (int half = 0; half < 2; ++half)
        {
            fields.Record(half == 0 ? "m_Center" : "m_Extent", "Vector3f", &m_Bounds[3 * half], [&] {
                fields.Basic("x", m_Bounds[3 * half]);
                fields.Basic("y", m_Bounds[3 * half + 1]);
                fields.Basic("z", m_Bounds[3 * half + 2]);
            });
        }
    });
    TransferMuscleClip(fields);
    fields.Record("m_ClipBindingConstant", "AnimationClipBindingConstant", &m_ClipBindingConstant, [&] {
        fields.Array("genericBindings", m_ClipBindingConstant.genericBindings, [&](GenericBinding& binding) { TransferBinding(fields, binding); });
        fields.Align();
        // The mapping holds instance IDs, so each entry goes through as an object reference, like
        // the keys of the reference curves.
        fields.Array("pptrCurveMapping", m_ClipBindingConstant.pptrCurveMapping, [&](int32_t& instanceID) { TransferReference(fields, "data", instanceID, "Object"); });
        fields.Align();
    });
    fields.Basic("m_HasGenericRootTransform", m_HasGenericRootTransform, kHiddenFlags);
    fields.Basic("m_HasMotionFloatCurves", m_HasMotionFloatCurves, kHiddenFlags);
    fields.Align();
    fields.Array("m_Events", m_Events, [&](AnimationEvent& event) { TransferEvent(fields, event); }, "vector", kListFlags);
    fields.Align();

    // Stands at the end because it renames float curves, which must have been read by then. It
    // depends on the stored version, so it is compiled for checked reads only.
    if constexpr (Fields::kChecked)
    {
        // Old non-human clips drove the root through the motion names.
        if (fields.GetTransfer().IsStoredVersionAtMost(4) && !IsHumanMotion())
        {
            const TypeRecord* animator = FindTypeByPersistentID(kAnimatorTypeID);
            for (FloatCurve& curve : m_FloatCurves)
            {
                // The null test is needed on its own: a curve without a type has a null classID,
                // which would equal a missing animator type and be renamed by mistake.
                if (animator == nullptr || curve.classID != animator)
                    continue;
                for (int i = 0; i < 7; ++i)
                {
                    if (curve.attribute == kMotionNames[i])
                    {
                        // "MotionQ.x" is entry 3 and becomes "RootQ.x". Attributes not in the
                        // table, "RootT.x" among them, keep their names.
                        curve.attribute = kRootNames[i];
                        break;
                    }
                }
            }
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(AnimationClip)
