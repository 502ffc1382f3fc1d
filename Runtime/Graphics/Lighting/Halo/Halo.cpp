/*
 * Stores a halo's colour and size and mirrors them into one entry of the halo manager. Registering
 * obtains a handle, later changes push the whole entry again, and unregistering gives the handle
 * back; a handle of 0 means there is no entry. The four stream methods run the base class part
 * first and then share one field list.
 */
#include "Runtime/Graphics/Lighting/Halo/Halo.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Lighting/Halo/HaloManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Halo::s_Type;
TypeRecord HaloLayer::s_Type;

namespace
{
// The member initialisers in Halo.h repeat these defaults; change both together, or a reset halo
// differs from a new one.
constexpr ColorRGBA32 kDefaultHaloColor{128, 128, 128, 255};
constexpr float kDefaultHaloSize = 5.0f;

void InitializeHaloClass() { EngineHaloManager::Create(); }
void CleanupHaloClass() { EngineHaloManager::Destroy(); }
} // namespace

Halo::Halo(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

void Halo::ResetToDefaults()
{
    m_Color = kDefaultHaloColor;
    m_Size = kDefaultHaloSize;
}

// The order of the fields is the stored order, so a change here alters all four stream methods at
// once. m_Handle is left out because it only has meaning for the running manager.
template<typename Fields>
void Halo::TransferFields(Fields& fields)
{
    fields.Value("m_Color", m_Color);
    fields.Basic("m_Size", m_Size);
}

void Halo::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Halo::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Halo::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Halo::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

void Halo::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    // Bit 0 of loadMode suppresses the refresh: mode 2 updates the entry, mode 3 does not. An
    // unregistered halo pushes its values when it registers.
    if ((loadMode & 1) == 0 && m_Handle != 0)
        UpdateEntry();
}

void Halo::RegisterWithManager()
{
    EngineHaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    // A repeated call keeps the existing handle and only refreshes the entry, so no second one is
    // added.
    if (m_Handle == 0)
        m_Handle = manager->AddHalo(kHaloOwnerHalo);
    UpdateEntry();
}

void Halo::UnregisterFromManager()
{
    if (EngineHaloManager* manager = GetHaloManager(); manager != nullptr && m_Handle != 0)
        manager->DeleteHalo(m_Handle);
    // Cleared even when the manager is already gone, so a stale handle is never passed on.
    m_Handle = 0;
}

void Halo::SetColor(ColorRGBA32 color)
{
    m_Color = color;
    if (m_Handle != 0)
        UpdateEntry();
}

void Halo::SetSize(float size)
{
    m_Size = size;
    if (m_Handle != 0)
        UpdateEntry();
}

void Halo::UpdateEntry()
{
    EngineHaloManager* manager = GetHaloManager();
    GameObject* gameObject = GetGameObject();
    if (manager == nullptr || gameObject == nullptr)
        return;
    // The & 31 keeps the shift within 32 bits; layer 8 gives the mask 0x100.
    manager->UpdateHalo(m_Handle, static_cast<Transform*>(gameObject->GetTransformComponent()), m_Color, 1u << (gameObject->GetLayer() & 31), m_Size);
}

void RegisterHaloClasses()
{
    RegisterObjectClass({&Halo::s_Type, Behaviour::GetTypeStatic(), "Halo", "", "Core", 122, sizeof(Halo), &ProduceObjectOfType<Halo>,
                         &InitializeHaloClass, nullptr, &CleanupHaloClass});
    RegisterObjectClass({&HaloLayer::s_Type, Behaviour::GetTypeStatic(), "HaloLayer", "", "Core", 125, sizeof(HaloLayer), &ProduceObjectOfType<HaloLayer>});
}
