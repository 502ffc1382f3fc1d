#pragma once
// Avatar: the asset carrying a compiled character description (skeleton, default poses,
// optional human and root-motion data) and the names behind the description's hashes.
// It loads and hands out the description; its users hear "OnDidModifyAvatar" when the
// data arrives and again before the avatar goes.

#include <cstdint>
#include <map>

#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"

class EngineMessage;

class Avatar : public NamedObject
{
public:
    typedef NamedObject Super;

    Avatar(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    // Data written before the human-to-avatar index table existed gets the table.
    void CheckConsistency() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Null until loaded.
    const kolvex::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    kolvex::AvatarConstant* GetAvatarConstant() { return m_Avatar; }
    void SetAvatarConstant(kolvex::AvatarConstant* avatar, uint32_t size)
    {
        m_Avatar = avatar;
        m_AvatarSize = size;
    }
    // A description with a human whose skeleton has at least one node.
    bool IsHuman() const;
    void AddObjectUser(UserList& user) { UserList::AddBidirectional(m_Users, user); }
    UserList& GetUsers() { return m_Users; }
    kolvex::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    // The name of every hash the description uses (bone and transform path names).
    std::map<uint32_t, core::string> m_TOS;

private:
    kolvex::AvatarConstant* CreateDefaultAvatarConstant();

    kolvex::memory::ChainedAllocator m_Allocator;
    kolvex::AvatarConstant* m_Avatar = nullptr;
    uint32_t m_AvatarSize = 0;
    UserList m_Users;
};

const EngineMessage& GetDidModifyAvatarMessage();

// Registers the class and its message; once at module start-up.
void RegisterAvatarClass();
