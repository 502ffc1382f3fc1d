/*
 * Moves avatar records and their parts between memory and serialized form, and checks that a
 * loaded avatar is consistent. One templated body per record type lists its fields, and the stream
 * reader, stream writer, type-tree builder and checked reader all run through it. Nested records
 * hang off offset pointers whose storage comes from the allocator in the context, and a failed
 * allocation is remembered there until the entry function returns. Conversions for older stored
 * versions run inside the bodies, for checked reads only. Validation is a separate step that
 * callers run after a successful read, before they index nodes through the stored maps.
 */
#include "Runtime/Animation/Evaluation/AvatarConstantTransfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/BlobFieldTransfer.h"
#include "Runtime/Animation/Evaluation/XformFieldTransfer.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace kolvex
{
namespace
{
using blob_transfer::Context;
using blob_transfer::LinkArray;
using blob_transfer::ListOf;
using blob_transfer::TransferOffsetPointer;
using blob_transfer::TransferPlainArray;
using blob_transfer::TransferScalarArray;
using blob_transfer::TransferStaticVector;

// The body names each field once for all transfers. A field added, removed or moved here changes
// reading, writing and the type tree together, which is what keeps them in step.
template<typename Fields>
void TransferAvatarBody(Fields& fields, Axes& axes, Context&)
{
    TransferFloat4(fields, "m_PreQ", axes.m_PreQ);
    TransferFloat4(fields, "m_PostQ", axes.m_PostQ);
    TransferFloat3(fields, "m_Sgn", axes.m_Sgn);
    fields.Record("m_Limit", "Limit", &axes.m_Limit, [&] {
        TransferFloat3(fields, "m_Min", axes.m_Limit.m_Min);
        TransferFloat3(fields, "m_Max", axes.m_Limit.m_Max);
    });
    fields.Basic("m_Length", axes.m_Length);
    fields.Basic("m_Type", axes.m_Type);
}

// Node and identifier arrays share one count, which the identifiers set: nodes beyond the
// stored ones have no parent and no joint frame, stored nodes beyond the count are dropped.
template<typename Fields>
void TransferAvatarBody(Fields& fields, Skeleton& skeleton, Context& context)
{
    // The fields go through vectors because the two lists can arrive with different lengths, while
    // the skeleton has room for a single count. When writing, the vectors are just copies of the
    // skeleton's arrays.
    std::vector<Node> nodes = ListOf<Node>(skeleton.m_Node.Get(), skeleton.m_Count);
    std::vector<uint32_t> ids = ListOf<uint32_t>(skeleton.m_ID.Get(), skeleton.m_Count);
    fields.Array("m_Node", nodes, [&](Node& node) {
        fields.Record("data", "Node", &node, [&] {
            fields.Basic("m_ParentId", node.m_ParentId);
            fields.Basic("m_AxesId", node.m_AxesId);
        });
    });
    TransferBasicArray(fields, "m_ID", ids);
    // Linking the lists back into the skeleton makes sense only when they were filled from input.
    if constexpr (Fields::kReading)
    {
        const size_t count = ids.size();
        // With 3 identifiers and 2 nodes, node 2 becomes {-1, -1}; with 3 identifiers and 5 nodes,
        // the last two go. An added node after node 0 has no parent, so ValidateSkeleton later
        // refuses it as a second root.
        nodes.resize(count, Node{-1, -1});
        CountedArray<Node> nodeArray;
        CountedArray<uint32_t> idArray;
        LinkArray(nodeArray, nodes.data(), count, 4, context);
        LinkArray(idArray, ids.data(), count, 4, context);
        // Both arrays must have taken the full count. An empty skeleton has nothing to link and
        // passes.
        const bool linked = count == 0 || (nodeArray.m_Count == count && idArray.m_Count == count);
        // If either link fell short, the skeleton becomes empty. Keeping the count would let later
        // loops run over nodes or identifiers that have no storage.
        skeleton.m_Count = linked ? uint32_t(count) : 0;
        skeleton.m_Node.Set(linked ? nodeArray.m_Data.Get() : nullptr);
        skeleton.m_ID.Set(linked ? idArray.m_Data.Get() : nullptr);
    }
    // Joint frames have their own count, as nodes refer to them through m_AxesId and a node may
    // have none. Whether those references fit is left to ValidateSkeleton.
    TransferPlainArray(fields, "m_AxesArray", skeleton.m_AxesArray, 16, context, [&](Axes& axes) {
        fields.Record("data", "Axes", &axes, [&] { TransferAvatarBody(fields, axes, context); });
    });
}

template<typename Fields>
void TransferAvatarBody(Fields& fields, SkeletonPose& pose, Context& context)
{
    TransferPlainArray(fields, "m_X", pose.m_X, 16, context, [&](xform& value) { TransferXform(fields, "data", value); });
}

template<typename Fields>
void TransferAvatarBody(Fields& fields, Hand& hand, Context&)
{
    // The bone array has a fixed size, so this count serves the transfer only and is not kept in
    // the hand.
    uint32_t size = kHandBoneCount;
    TransferStaticVector(fields, "m_HandBoneIndex", hand.m_HandBoneIndex, size, kHandBoneCount);
}

// Skeletons and poses start empty.
struct KeepDefaults
{
    // Does nothing on purpose: it fills the argument where hands and humans pass InitHand and
    // InitHuman.
    template<typename T>
    void operator()(T&) const {}
};

// Binds the type name and the starting state to the body, so the three skeletons of an avatar and
// its human are handled alike.
template<typename Fields>
void TransferSkeletonPointer(Fields& fields, const char* name, OffsetPtr<Skeleton>& pointer, Context& context)
{
    TransferOffsetPointer(fields, name, "Skeleton", pointer, context, 8, KeepDefaults{}, [&](Skeleton& skeleton) { TransferAvatarBody(fields, skeleton, context); });
}

template<typename Fields>
void TransferPosePointer(Fields& fields, const char* name, OffsetPtr<SkeletonPose>& pointer, Context& context)
{
    TransferOffsetPointer(fields, name, "SkeletonPose", pointer, context, 8, KeepDefaults{}, [&](SkeletonPose& pose) { TransferAvatarBody(fields, pose, context); });
}

// Both hands of a human come through here and start from InitHand.
template<typename Fields>
void TransferHandPointer(Fields& fields, const char* name, OffsetPtr<Hand>& pointer, Context& context)
{
    TransferOffsetPointer(fields, name, "Hand", pointer, context, 4, InitHand, [&](Hand& hand) { TransferAvatarBody(fields, hand, context); });
}

template<typename Fields>
void TransferAvatarBody(Fields& fields, Human& human, Context& context)
{
    // The version is declared ahead of the fields, because the upgrade below asks which version
    // was stored.
    fields.Version(kHumanVersion);
    TransferXform(fields, "m_RootX", human.m_RootX);
    TransferSkeletonPointer(fields, "m_Skeleton", human.m_Skeleton, context);
    TransferPosePointer(fields, "m_SkeletonPose", human.m_SkeletonPose, context);
    TransferHandPointer(fields, "m_LeftHand", human.m_LeftHand, context);
    TransferHandPointer(fields, "m_RightHand", human.m_RightHand, context);
    uint32_t boneCount = kHumanBoneCount;
    TransferStaticVector(fields, "m_HumanBoneIndex", human.m_HumanBoneIndex, boneCount, kHumanBoneCount);
    // The version query exists in checked reads only; if constexpr keeps it out of the other
    // instantiations. The upgrade works on the indices just read, so it has to follow them.
    if constexpr (Fields::kChecked)
    {
        // Bone indices stored before UpperChest existed.
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            UpgradeHumanBoneIndices(human, 1, boneCount);
    }
    // The masses get a count of their own, so whatever happened to boneCount above does not carry
    // over.
    uint32_t massCount = kHumanBoneCount;
    TransferStaticVector(fields, "m_HumanBoneMass", human.m_HumanBoneMass, massCount, kHumanBoneCount);
    fields.Basic("m_Scale", human.m_Scale);
    fields.Basic("m_ArmTwist", human.m_ArmTwist);
    fields.Basic("m_ForeArmTwist", human.m_ForeArmTwist);
    fields.Basic("m_UpperLegTwist", human.m_UpperLegTwist);
    fields.Basic("m_LegTwist", human.m_LegTwist);
    fields.Basic("m_ArmStretch", human.m_ArmStretch);
    fields.Basic("m_LegStretch", human.m_LegStretch);
    fields.Basic("m_FeetSpacing", human.m_FeetSpacing);
    fields.Basic("m_HasLeftHand", human.m_HasLeftHand);
    fields.Basic("m_HasRightHand", human.m_HasRightHand);
    fields.Basic("m_HasTDoF", human.m_HasTDoF);
    // Closes the record after the run of flags, so that what follows starts aligned.
    fields.Align();
}

// Avatars of version 1 kept no root-motion skeleton: it is the avatar skeleton itself,
// with its pose and an identity index map.
void ConvertRootMotionSkeleton(AvatarConstant& avatar, Context& context)
{
    // Without a root-motion bone, a skeleton or a pose there is nothing to copy, and the
    // root-motion fields stay as they were read.
    if (avatar.m_RootMotionBoneIndex == -1 || avatar.m_AvatarSkeleton.IsNull() || avatar.m_AvatarSkeletonPose.IsNull())
        return;
    const Skeleton& source = *avatar.m_AvatarSkeleton;
    // The skeleton is copied rather than shared, so each offset pointer has its own target.
    // Skeleton and pose are both created before the avatar is changed, so a failure leaves its
    // root-motion fields alone.
    Skeleton* skeleton = CreateSkeleton(source.m_Count, source.m_AxesArray.m_Count, *context.allocator);
    SkeletonPose* pose = skeleton != nullptr ? CreateSkeletonPose(*skeleton, *context.allocator) : nullptr;
    if (pose == nullptr)
    {
        // There is no return value here; this flag is what makes the entry function report
        // failure.
        context.exhausted = true;
        return;
    }
    CopySkeleton(source, *skeleton);
    const SkeletonPose& sourcePose = *avatar.m_AvatarSkeletonPose;
    // This runs during the read, before any validation, so the stored pose may be shorter or
    // longer than its skeleton. With 3 transforms for 5 nodes, the first 3 are copied and the
    // others stay as CreateSkeletonPose left them.
    const uint32_t copied = std::min(sourcePose.m_X.m_Count, pose->m_X.m_Count);
    for (uint32_t i = 0; i < copied; ++i)
        pose->m_X[i] = sourcePose.m_X[i];
    // Node i of the copy is node i of the avatar skeleton, so 3 nodes give the map 0, 1, 2.
    std::vector<int32_t> identity(source.m_Count);
    for (uint32_t i = 0; i < source.m_Count; ++i)
        identity[i] = int32_t(i);
    avatar.m_RootMotionSkeleton.Set(skeleton);
    avatar.m_RootMotionSkeletonPose.Set(pose);
    LinkArray(avatar.m_RootMotionSkeletonIndexArray, identity.data(), identity.size(), 4, context);
}

// Avatars up to version 2 kept a reverse map that may not match the human map.
void RebuildReverseIndexArray(AvatarConstant& avatar, Context& context)
{
    // The reverse map needs the nodes of both skeletons; if either is missing, the stored map
    // stays.
    if (avatar.m_Human.IsNull() || avatar.m_Human->m_Skeleton.IsNull() || avatar.m_AvatarSkeleton.IsNull())
        return;
    const Skeleton& humanNodes = *avatar.m_Human->m_Skeleton;
    const Skeleton& avatarNodes = *avatar.m_AvatarSkeleton;
    // The forward map is passed on as a bare pointer, so its length has to be checked here. Each
    // human node needs an entry, or the build could read past the end.
    if (humanNodes.m_Count == 0 || avatar.m_HumanSkeletonIndexArray.m_Count < humanNodes.m_Count)
        return;
    // One entry per avatar node, which is the length ValidateAvatarConstant asks of this map.
    std::vector<int32_t> reverse(avatarNodes.m_Count);
    BuildReverseIndexArray(reverse.data(), avatar.m_HumanSkeletonIndexArray.begin(), humanNodes, avatarNodes);
    LinkArray(avatar.m_HumanSkeletonReverseIndexArray, reverse.data(), reverse.size(), 4, context);
}

// Field order is shared by all transfers, as in the other bodies. The human is the deepest part,
// with a skeleton, a pose and two hands of its own.
template<typename Fields>
void TransferAvatarBody(Fields& fields, AvatarConstant& avatar, Context& context)
{
    fields.Version(kAvatarConstantVersion);
    TransferSkeletonPointer(fields, "m_AvatarSkeleton", avatar.m_AvatarSkeleton, context);
    TransferPosePointer(fields, "m_AvatarSkeletonPose", avatar.m_AvatarSkeletonPose, context);
    TransferPosePointer(fields, "m_DefaultPose", avatar.m_DefaultPose, context);
    TransferScalarArray(fields, "m_SkeletonNameIDArray", avatar.m_SkeletonNameIDArray, context);
    // Unlike skeletons and poses, a human is set up by InitHuman, so fields that the input lacks
    // have a defined start.
    TransferOffsetPointer(fields, "m_Human", "Human", avatar.m_Human, context, 16, InitHuman, [&](Human& human) { TransferAvatarBody(fields, human, context); });
    TransferScalarArray(fields, "m_HumanSkeletonIndexArray", avatar.m_HumanSkeletonIndexArray, context);
    TransferScalarArray(fields, "m_HumanSkeletonReverseIndexArray", avatar.m_HumanSkeletonReverseIndexArray, context);
    fields.Basic("m_RootMotionBoneIndex", avatar.m_RootMotionBoneIndex);
    TransferXform(fields, "m_RootMotionBoneX", avatar.m_RootMotionBoneX);
    TransferSkeletonPointer(fields, "m_RootMotionSkeleton", avatar.m_RootMotionSkeleton, context);
    TransferPosePointer(fields, "m_RootMotionSkeletonPose", avatar.m_RootMotionSkeletonPose, context);
    TransferScalarArray(fields, "m_RootMotionSkeletonIndexArray", avatar.m_RootMotionSkeletonIndexArray, context);
    fields.Align();
    // The conversions wait until every field has been read, because they combine the skeletons,
    // the pose and the index maps.
    if constexpr (Fields::kChecked)
    {
        // A version 1 avatar meets both conditions and gets both conversions. They touch different
        // fields: the first fills the root-motion part, the second replaces the human reverse map.
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            ConvertRootMotionSkeleton(avatar, context);
        if (fields.GetTransfer().IsStoredVersionAtMost(2))
            RebuildReverseIndexArray(avatar, context);
    }
}

// The overload is picked by pointer type and the pointer itself is not read. This gives
// TransferAvatarRoot the stored type name without a specialisation per record.
const char* RecordTypeName(const Skeleton*) { return "Skeleton"; }
const char* RecordTypeName(const SkeletonPose*) { return "SkeletonPose"; }
const char* RecordTypeName(const Hand*) { return "Hand"; }
const char* RecordTypeName(const Human*) { return "Human"; }
const char* RecordTypeName(const AvatarConstant*) { return "AvatarConstant"; }

// The single way in for all four entry functions: it wraps the body in a named record, which any
// of the five types can be.
template<typename Fields, typename Record>
void TransferAvatarRoot(Fields& fields, const char* name, Record& record, Context& context)
{
    fields.Record(name, RecordTypeName(&record), &record, [&] { TransferAvatarBody(fields, record, context); });
}

// An index array of `expected` entries (or none, unless `required`) whose entries are -1 or
// below `limit`.
bool IsIndexMap(const CountedArray<int32_t>& map, uint32_t expected, uint32_t limit, bool required)
{
    // An empty map passes if it is optional or if no entries are expected. A required map for 3
    // nodes goes on to the count check, where 0 differs from 3 and fails.
    if (map.m_Count == 0 && !(required && expected != 0))
        return true;
    if (map.m_Count != expected || map.m_Data.IsNull())
        return false;
    // The sign is tested before the cast, as a negative index turned unsigned would be compared as
    // a huge number.
    return std::all_of(map.begin(), map.end(), [&](int32_t index) { return index == -1 || (index >= 0 && uint32_t(index) < limit); });
}

// -1 stands for no node and is accepted even when the skeleton is empty; with 0 nodes nothing else
// is.
bool IsBoneIndex(int32_t index, uint32_t nodeCount)
{
    return index == -1 || (index >= 0 && uint32_t(index) < nodeCount);
}

// A missing pose passes, and a pose may be longer than the skeleton. A nonzero count also needs
// storage behind it, since the pose passes index it directly.
bool PoseCovers(const OffsetPtr<SkeletonPose>& pose, uint32_t nodeCount)
{
    return pose.IsNull() || (pose->m_X.m_Count >= nodeCount && (pose->m_X.m_Count == 0 || !pose->m_X.m_Data.IsNull()));
}

// Treating a missing skeleton as one with no nodes lets the checks below use a single rule for
// both.
uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}
} // namespace

// The bodies take a mutable record because reading shares them, hence the const_cast. The context
// has no allocator, as writing links no new storage.
template<typename Record>
void WriteAvatarRecord(StreamWriteTransfer& transfer, const Record& record)
{
    StreamWriteFields fields(transfer);
    Context context;
    TransferAvatarRoot(fields, "Base", const_cast<Record&>(record), context);
}

// Returns false if the stream failed or the allocator ran out, and the record may then be partly
// filled. True means the bytes were read, not that indices and counts agree: that is the job of
// ValidateAvatarConstant.
template<typename Record>
bool ReadAvatarRecord(StreamReadTransfer& transfer, Record& record, memory::RuntimeBaseAllocator& allocator)
{
    StreamReadFields fields(transfer);
    Context context{&allocator};
    TransferAvatarRoot(fields, "Base", record, context);
    return !transfer.HasFailed() && !context.exhausted;
}

// The record is walked for its shape, so an empty one has to be enough; it too goes through the
// mutable body signature.
template<typename Record>
void BuildAvatarRecordTypeTree(TypeTreeTransfer& transfer, const char* name, const Record& record)
{
    TypeTreeFields fields(transfer);
    Context context;
    TransferAvatarRoot(fields, name, const_cast<Record&>(record), context);
}

// The only entry function whose fields can run the version conversions. Its result speaks of
// storage alone, so the state of the transfer is the caller's to look at.
template<typename Record>
bool ReadAvatarRecordChecked(CheckedReadTransfer& transfer, const char* name, Record& record, memory::RuntimeBaseAllocator& allocator)
{
    CheckedReadFields fields(transfer);
    Context context{&allocator};
    TransferAvatarRoot(fields, name, record, context);
    return !context.exhausted;
}

// The templates are defined in this source file, so other files can link only to the types
// instantiated here. A new record type needs a body, a RecordTypeName overload and a line below.
#define NUVRO_AVATAR_RECORD_TRANSFERS(Record)                                                                                       \
    template void WriteAvatarRecord<Record>(StreamWriteTransfer&, const Record&);                                                    \
    template bool ReadAvatarRecord<Record>(StreamReadTransfer&, Record&, memory::RuntimeBaseAllocator&);                             \
    template void BuildAvatarRecordTypeTree<Record>(TypeTreeTransfer&, const char*, const Record&);                                  \
    template bool ReadAvatarRecordChecked<Record>(CheckedReadTransfer&, const char*, Record&, memory::RuntimeBaseAllocator&);
NUVRO_AVATAR_RECORD_TRANSFERS(Skeleton)
NUVRO_AVATAR_RECORD_TRANSFERS(SkeletonPose)
NUVRO_AVATAR_RECORD_TRANSFERS(Hand)
NUVRO_AVATAR_RECORD_TRANSFERS(Human)
NUVRO_AVATAR_RECORD_TRANSFERS(AvatarConstant)
#undef NUVRO_AVATAR_RECORD_TRANSFERS

const char* ValidateSkeleton(const Skeleton& skeleton)
{
    // Storage is checked before the loop, which reads nodes without testing the pointer again.
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return "skeleton has nodes but no node or identifier storage";
    if (skeleton.m_AxesArray.m_Count != 0 && skeleton.m_AxesArray.m_Data.IsNull())
        return "skeleton has joint frames but no storage for them";
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& node = skeleton.m_Node.Get()[i];
        // Node 0 is the one root: the pose passes compose every later node from its parent.
        if (i != 0 && node.m_ParentId == -1)
            return "skeleton has a second root";
        // A parent has to have a smaller index: node 2 may name 0 or 1, but not itself or 3. That
        // rules out cycles and lets one forward pass find each parent already composed. Node 0 has
        // nothing before it, so only -1 passes.
        if (node.m_ParentId != -1 && !(node.m_ParentId >= 0 && uint32_t(node.m_ParentId) < i))
            return "skeleton node names a parent that does not come before it";
        // Nodes without a joint frame hold -1, which passes.
        if (!IsBoneIndex(node.m_AxesId, skeleton.m_AxesArray.m_Count))
            return "skeleton node names a joint frame beyond the skeleton's";
    }
    return nullptr;
}

// Returns the message of the first rule broken, or null if all hold. Skeletons come first because
// their node counts are the limits for the poses, bones and index maps after them.
const char* ValidateAvatarConstant(const AvatarConstant& avatar)
{
    for (const OffsetPtr<Skeleton>* skeleton : {&avatar.m_AvatarSkeleton, &avatar.m_RootMotionSkeleton})
    {
        if (!skeleton->IsNull())
        {
            if (const char* error = ValidateSkeleton(**skeleton))
                return error;
        }
    }
    const uint32_t avatarCount = NodeCount(avatar.m_AvatarSkeleton);
    if (!PoseCovers(avatar.m_AvatarSkeletonPose, avatarCount) || !PoseCovers(avatar.m_DefaultPose, avatarCount))
        return "avatar pose is shorter than the avatar skeleton";
    // Stays 0 without a human or without a human skeleton, in which case both human index maps may
    // be empty.
    uint32_t humanCount = 0;
    if (!avatar.m_Human.IsNull())
    {
        const Human& human = *avatar.m_Human;
        if (!human.m_Skeleton.IsNull())
        {
            if (const char* error = ValidateSkeleton(*human.m_Skeleton))
                return error;
        }
        humanCount = NodeCount(human.m_Skeleton);
        if (!PoseCovers(human.m_SkeletonPose, humanCount))
            return "human pose is shorter than the human skeleton";
        // Bones index the human skeleton, not the avatar's; the step from one to the other goes
        // through the index map.
        for (int32_t index : human.m_HumanBoneIndex)
        {
            if (!IsBoneIndex(index, humanCount))
                return "human bone names a node beyond the human skeleton";
        }
        for (const OffsetPtr<Hand>* hand : {&human.m_LeftHand, &human.m_RightHand})
        {
            if (hand->IsNull())
                continue;
            for (int32_t index : (*hand)->m_HandBoneIndex)
            {
                if (!IsBoneIndex(index, humanCount))
                    return "hand bone names a node beyond the human skeleton";
            }
        }
    }
    // With 2 human and 5 avatar nodes, this map needs 2 entries from -1 to 4, and the reverse map
    // below needs 5 entries from -1 to 1. Both are required once the human has nodes.
    if (!IsIndexMap(avatar.m_HumanSkeletonIndexArray, humanCount, avatarCount, humanCount != 0))
        return "human-to-avatar index map does not fit the skeletons";
    if (!IsIndexMap(avatar.m_HumanSkeletonReverseIndexArray, avatarCount, humanCount, humanCount != 0))
        return "avatar-to-human index map does not fit the skeletons";
    // -1 means that the avatar has no root-motion bone.
    if (!IsBoneIndex(avatar.m_RootMotionBoneIndex, avatarCount))
        return "root-motion bone names a node beyond the avatar skeleton";
    const uint32_t rootMotionCount = NodeCount(avatar.m_RootMotionSkeleton);
    if (!PoseCovers(avatar.m_RootMotionSkeletonPose, rootMotionCount))
        return "root-motion pose is shorter than the root-motion skeleton";
    // This map is optional, so a root-motion skeleton may come without one, but a map that is
    // present must have an entry for each of its nodes.
    if (!IsIndexMap(avatar.m_RootMotionSkeletonIndexArray, rootMotionCount, avatarCount, false))
        return "root-motion index map does not fit the skeletons";
    return nullptr;
}

// Lets avatars stored with the shorter field names fill the fields that the body above names. The
// renames are tied to AvatarConstant, since Human still uses m_Skeleton and m_SkeletonPose for its
// own fields.
void RegisterAvatarFieldRenames()
{
    RegisterRenamedSerializedField("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterRenamedSerializedField("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}
} // namespace kolvex
