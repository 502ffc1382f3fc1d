#pragma once
// AvatarMask: which humanoid body parts (one on/off word each) and which transforms (by
// path, with a weight) an animation layer may drive. A loadable asset; the objects that
// asked to be told of changes hear "OnDidModifyMotion" after it loads.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TransformMaskElement
{
    core::string m_Path; // below the root, names joined by "/"
    float m_Weight = 0;
};

class AvatarMask : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr uint32_t kBodyPartCount = 13;

    AvatarMask(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    // Every body part on, no transforms.
    void ResetToDefaults() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    UserList& GetDependants() { return m_Dependants; }

    dynamic_array<TransformMaskElement> m_Elements;
    dynamic_array<uint32_t> m_Mask;

private:
    UserList m_Dependants;
};

// The class (with the two class IDs masks were stored under before) and the former names
// of its fields; once at module start-up.
void RegisterAvatarMaskClass();
