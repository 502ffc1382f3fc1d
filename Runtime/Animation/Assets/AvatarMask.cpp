// The stored form, after the named-object part: m_Mask (vector of unsigned int), align;
// m_Elements (vector of TransformMaskElement: m_Path string, m_Weight float), align.

#include "Runtime/Animation/Assets/AvatarMask.h"

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/SerializedFile.h"

namespace
{
constexpr int32_t kAvatarMaskClassID = 319;
constexpr int32_t kFormerAvatarMaskClassIDs[] = {1011, 1012};
// The count is written by hand and has to follow the length of the array above.
constexpr FormerClassIDList kFormerAvatarMaskClassIDList{kFormerAvatarMaskClassIDs, 2};
const TypeAttribute kAvatarMaskAttributes[] = {{&kFormerClassIDListAttribute, &kFormerAvatarMaskClassIDList}};
} // namespace

TypeRecord AvatarMask::s_Type;

AvatarMask::AvatarMask(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_Elements(label), m_Mask(label), m_Dependants(this)
{
    m_Mask.assign(size_t(kBodyPartCount), uint32_t(1));
}

void AvatarMask::ResetToDefaults()
{
    // Assigning restores the length as well as the values, so a mask that was read with more or
    // fewer words returns to 13.
    m_Mask.assign(size_t(kBodyPartCount), uint32_t(1));
    m_Elements.clear();
}

void AvatarMask::CleanupBeforeDestroy()
{
    // Drops the links without sending anything, so dependants are not told that the mask goes.
    m_Dependants.Clear();
    Super::CleanupBeforeDestroy();
}

void AvatarMask::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The same message that clips send, so a dependant that handles clip changes handles mask
    // changes too.
    m_Dependants.SendMessage(GetDidModifyMotionMessage());
}

template<typename Fields>
void AvatarMask::TransferFields(Fields& fields)
{
    // Reading, writing and the type tree share this function, so the order of the fields and both
    // Align calls define the stored form.
    TransferBasicArray(fields, "m_Mask", m_Mask);
    fields.Align();
    fields.Array("m_Elements", m_Elements, [&](TransformMaskElement& element) {
        fields.Record("data", "TransformMaskElement", &element, [&] {
            fields.String("m_Path", element.m_Path);
            fields.Basic("m_Weight", element.m_Weight);
        });
    });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(AvatarMask)

void RegisterAvatarMaskClass()
{
    // Masks stored before these fields were renamed still read them.
    RegisterRenamedSerializedField("AvatarMask", "elements", "m_Elements");
    // Keyed by the element's type name, because path and weight are fields of the element record
    // and not of the mask.
    RegisterRenamedSerializedField("TransformMaskElement", "path", "m_Path");
    RegisterRenamedSerializedField("TransformMaskElement", "weight", "m_Weight");
    if (FindTypeByPersistentID(kAvatarMaskClassID) == &AvatarMask::s_Type)
        return;
    RegisterObjectClass({&AvatarMask::s_Type, NamedObject::GetTypeStatic(), "AvatarMask", "", "Animation", kAvatarMaskClassID, sizeof(AvatarMask),
                         &ProduceObjectOfType<AvatarMask>});
    // The descriptor passed above carries no attributes, so the former class IDs are attached to
    // the type record afterwards. The count must match the array.
    AvatarMask::s_Type.attributes = kAvatarMaskAttributes;
    AvatarMask::s_Type.attributeCount = 1;
}
