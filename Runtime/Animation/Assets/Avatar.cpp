// The stored form, after the named-object part: m_AvatarSize (unsigned int), m_Avatar
// (AvatarConstant), m_TOS (map of unsigned int to string).

#include "Runtime/Animation/Assets/Avatar.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "Runtime/Animation/Evaluation/AvatarConstantTransfer.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// The ID the class is registered under, and by which RegisterAvatarClass tells that it has already
// run.
constexpr int32_t kAvatarClassID = 90;

struct AvatarMessages
{
    EngineMessage didModify{"OnDidModifyAvatar", 0};
};
// Null until RegisterAvatarClass creates it. Loading and destroying an avatar both send the
// message, so registration has to come first.
AvatarMessages* s_AvatarMessages = nullptr;

template<typename Fields>
constexpr bool IsAvatarTypeTree = std::is_same_v<Fields, TypeTreeFields>;
template<typename Fields>
constexpr bool IsAvatarStreamWrite = std::is_same_v<Fields, StreamWriteFields>;
} // namespace

TypeRecord Avatar::s_Type;

Avatar::Avatar(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_Allocator(kolvex::memory::ChainedAllocator::kDefaultBlockSize, label), m_Users(this)
{
}

// The record lives in the avatar's own allocator and is not deleted by itself. Returns null when
// the allocator gives no memory, which callers check for.
kolvex::AvatarConstant* Avatar::CreateDefaultAvatarConstant()
{
    void* block = m_Allocator.Allocate(sizeof(kolvex::AvatarConstant), 16);
    if (block == nullptr)
        return nullptr;
    kolvex::AvatarConstant* avatar = new (block) kolvex::AvatarConstant{};
    // Index 0 can be a real bone, so -1 stands for having none.
    avatar->m_RootMotionBoneIndex = -1;
    avatar->m_RootMotionBoneX = kolvex::xform{};
    return avatar;
}

bool Avatar::IsHuman() const
{
    // Tested from the outside in: each check makes the next dereference possible.
    return m_Avatar != nullptr && !m_Avatar->m_Human.IsNull() && !m_Avatar->m_Human->m_Skeleton.IsNull() && m_Avatar->m_Human->m_Skeleton->m_Count > 0;
}

void Avatar::CleanupBeforeDestroy()
{
    // Sent before the base class cleans up, while the description can still be reached by the
    // users that hear it.
    m_Users.SendMessage(GetDidModifyAvatarMessage());
    Super::CleanupBeforeDestroy();
}

void Avatar::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    m_Users.SendMessage(GetDidModifyAvatarMessage());
}

// Entry i of the table is the index, in the avatar skeleton, of the node with the same ID as human
// node i, or -1 when there is none. With human IDs 7, 9 and avatar IDs 3, 9, 7 the table becomes
// 2, 1.
void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsHuman())
        return;
    const kolvex::Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    const uint32_t count = human.m_Count;
    // Only the length is compared; a table of the right length is kept as stored.
    if (m_Avatar->m_HumanSkeletonIndexArray.size() == count)
        return;
    int32_t* indices = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * count, alignof(int32_t)));
    if (indices == nullptr)
        return;
    // Without an avatar skeleton the inner loop never runs and every entry stays -1.
    const kolvex::Skeleton* skeleton = m_Avatar->m_AvatarSkeleton.IsNull() ? nullptr : m_Avatar->m_AvatarSkeleton.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        indices[i] = -1;
        for (uint32_t j = 0; skeleton != nullptr && j < skeleton->m_Count; ++j)
        {
            if (skeleton->m_ID[j] == human.m_ID[i])
            {
                indices[i] = int32_t(j);
                break;
            }
        }
    }
    // Set only once the array is filled; a failed allocation returns earlier and leaves the old
    // table in place.
    m_Avatar->m_HumanSkeletonIndexArray.m_Count = count;
    m_Avatar->m_HumanSkeletonIndexArray.m_Data.Set(indices);
}

template<typename Fields>
void Avatar::TransferFields(Fields& fields)
{
    fields.Basic("m_AvatarSize", m_AvatarSize);
    if constexpr (IsAvatarTypeTree<Fields>)
    {
        // Lets an avatar without data describe its layout. Unlike the writing branch, this one
        // leaves m_Avatar null.
        kolvex::AvatarConstant defaults{};
        kolvex::BuildAvatarRecordTypeTree(fields.GetTransfer(), "m_Avatar", m_Avatar != nullptr ? *m_Avatar : defaults);
    }
    else if constexpr (IsAvatarStreamWrite<Fields>)
    {
        // Writing an avatar without data stores a default description, and the avatar keeps that
        // description afterwards.
        if (m_Avatar == nullptr)
            m_Avatar = CreateDefaultAvatarConstant();
        if (m_Avatar != nullptr)
            kolvex::WriteAvatarRecord(fields.GetTransfer(), *m_Avatar);
    }
    else if constexpr (Fields::kReading)
    {
        // A description that already exists is read into again, without a new reservation.
        if (m_Avatar == nullptr)
        {
            // The stored size is outside input: the description cannot take more than its
            // root record and the bytes that are left.
            uint64_t remaining = 0;
            if constexpr (Fields::kChecked)
                remaining = fields.GetTransfer().GetRemainingInObject();
            else
                remaining = fields.GetTransfer().GetRemaining();
            // With a stored size of 1000000 and 2000 bytes left, only the root record's size plus
            // 2000 is reserved. m_AvatarSize has just been read above, so it must stay ahead of
            // m_Avatar in the field order.
            const uint64_t reserved = std::min<uint64_t>(m_AvatarSize, sizeof(kolvex::AvatarConstant) + remaining);
            if (reserved != 0)
                m_Allocator.Reserve(size_t(reserved));
            m_Avatar = CreateDefaultAvatarConstant();
        }
        if (m_Avatar != nullptr)
        {
            if constexpr (Fields::kChecked)
                kolvex::ReadAvatarRecordChecked(fields.GetTransfer(), "m_Avatar", *m_Avatar, m_Allocator);
            else
                kolvex::ReadAvatarRecord(fields.GetTransfer(), *m_Avatar, m_Allocator);
        }
    }
    fields.Map("m_TOS", m_TOS, [&](std::pair<uint32_t, core::string>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.Basic("first", entry.first);
            fields.String("second", entry.second);
        });
    });
}

NUVRO_DEFINE_FIELD_TRANSFERS(Avatar)

const EngineMessage& GetDidModifyAvatarMessage()
{
    return s_AvatarMessages->didModify;
}

void RegisterAvatarClass()
{
    if (FindTypeByPersistentID(kAvatarClassID) == &Avatar::s_Type)
        return;
    // Messages left from an earlier registration are kept, so references already handed out stay
    // valid.
    if (s_AvatarMessages == nullptr)
        s_AvatarMessages = NuvroNew<AvatarMessages>(kMemAnimation);
    RegisterObjectClass({&Avatar::s_Type, NamedObject::GetTypeStatic(), "Avatar", "", "Animation", kAvatarClassID, sizeof(Avatar), &ProduceObjectOfType<Avatar>});
}
