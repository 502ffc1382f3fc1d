/*
 * Stores flare assets and lens-flare components and mirrors the components' state into the flare
 * manager. One field template per stored class serves writing, reading, type-tree building and
 * checked reading, so these four share one field order. A component takes a manager handle when it
 * registers, and from then on its setters and reloads push the whole state through UpdateEntry.
 * The layer component only tells the manager which camera keeps visibility values. The manager
 * lives between the Flare class's initialise and clean-up callbacks, so the components check for a
 * null manager before using it.
 */
#include "Runtime/Graphics/Lighting/Flare/Flare.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Lighting/Flare/FlareManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Flare::s_Type;
TypeRecord LensFlare::s_Type;
TypeRecord FlareLayer::s_Type;

namespace
{
constexpr uint32_t kFlareBitFieldFlags = 0x400001;

void InitializeFlareClass() { EngineFlareManager::Create(); }
void CleanupFlareClass() { EngineFlareManager::Destroy(); }
} // namespace

Flare::Flare(MemLabelId label, int creationMode) : NamedObject(label, creationMode), m_Elements(label) {}

// Leaves one visible white element rather than an empty list, since RenderFlares skips a flare
// without elements. The size must be set here because a plain FlareElement has size 0 and would
// draw nothing.
void Flare::ResetToDefaults()
{
    FlareElement element;
    element.m_Size = 0.5f;
    element.m_Color = ColorRGBAf(1, 1, 1, 0);
    element.m_UseLightColor = true;
    element.m_Zoom = true;
    element.m_Fade = true;
    m_Elements.clear();
    m_Elements.push_back(element);
    m_FlareTexture = PPtr<Object>();
    m_TextureLayout = 0;
    m_UseFog = true;
}

// The order and names of these calls are the stored form. Moving, renaming or retyping a field
// changes the reading, writing and type tree together, so data already stored would no longer
// match.
template<typename Fields>
void Flare::TransferFields(Fields& fields)
{
    fields.Reference("m_FlareTexture", m_FlareTexture, "Texture");
    fields.Basic("m_TextureLayout", m_TextureLayout);
    fields.Array("m_Elements", m_Elements, [&](FlareElement& element) {
        fields.Record("data", "FlareElement", &element, [&] {
            fields.Basic("m_ImageIndex", element.m_ImageIndex);
            fields.Basic("m_Position", element.m_Position);
            fields.Basic("m_Size", element.m_Size);
            fields.Value("m_Color", element.m_Color);
            fields.Basic("m_UseLightColor", element.m_UseLightColor);
            fields.Basic("m_Rotate", element.m_Rotate);
            fields.Basic("m_Zoom", element.m_Zoom);
            fields.Basic("m_Fade", element.m_Fade);
        });
    });
    fields.Align();
    fields.Basic("m_UseFog", m_UseFog);
}

void Flare::WriteToStream(StreamWriteTransfer& transfer)
{
    NamedObject::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Flare::ReadFromStream(StreamReadTransfer& transfer)
{
    NamedObject::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Flare::BuildTypeTree(TypeTreeTransfer& transfer)
{
    NamedObject::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Flare::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    NamedObject::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// Visits the texture alone instead of running TransferFields, because the elements hold no
// references to remap. A new reference field has to be added both here and in TransferFields.
void Flare::RemapReferences(RemapTransfer& transfer)
{
    NamedObject::RemapReferences(transfer);
    RemapFields fields(transfer);
    fields.Reference("m_FlareTexture", m_FlareTexture, "Texture");
}

LensFlare::LensFlare(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

// m_Flare is left as it is; only the plain values go back to the same defaults the header gives
// them.
void LensFlare::ResetToDefaults()
{
    m_Brightness = 1.0f;
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Directional = false;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers = 6;
}

template<typename Fields>
void LensFlare::TransferFields(Fields& fields)
{
    fields.Reference("m_Flare", m_Flare, "Flare");
    fields.Value("m_Color", m_Color);
    fields.Basic("m_Brightness", m_Brightness);
    fields.Basic("m_FadeSpeed", m_FadeSpeed);
    // The mask is stored as a record with a single m_Bits member, not as a bare integer, so both
    // names belong to the stored form.
    fields.Record("m_IgnoreLayers", "BitField", &m_IgnoreLayers, [&] { fields.Basic("m_Bits", m_IgnoreLayers, kFlareBitFieldFlags); });
    fields.Basic("m_Directional", m_Directional);
}

void LensFlare::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void LensFlare::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void LensFlare::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void LensFlare::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

void LensFlare::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    RemapFields fields(transfer);
    fields.Reference("m_Flare", m_Flare, "Flare");
}

// Loading writes the fields directly and bypasses the setters, so a component that is already
// registered must send its entry again. With bit 0 of loadMode set, or with no handle yet, nothing
// is sent here; RegisterWithManager sends the state later.
void LensFlare::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    if ((loadMode & 1) == 0 && m_Handle != -1)
        UpdateEntry();
}

// Calling this twice keeps the first handle and only refreshes the entry. Without a manager the
// handle stays -1, and later setters change nothing but the fields.
void LensFlare::RegisterWithManager()
{
    EngineFlareManager* manager = GetFlareManager();
    if (manager == nullptr)
        return;
    if (m_Handle == -1)
        m_Handle = manager->AddFlare(kFlareOwnerLensFlare);
    UpdateEntry();
}

// The handle is dropped even when the manager is already gone, because an index into a destroyed
// manager must not be used with a new one.
void LensFlare::UnregisterFromManager()
{
    if (EngineFlareManager* manager = GetFlareManager(); manager != nullptr && m_Handle != -1)
        manager->ReleaseFlare(m_Handle);
    m_Handle = -1;
}

// Sends the complete state every time, so setters need not track what changed. Before registration
// it returns early, and the values set until then reach the manager with the first update.
void LensFlare::UpdateEntry()
{
    EngineFlareManager* manager = GetFlareManager();
    GameObject* gameObject = GetGameObject();
    if (manager == nullptr || gameObject == nullptr || m_Handle == -1)
        return;
    FlareEntryUpdate update;
    // An asset that is unset, not found or of another type becomes ID 0, which ResolveFlare turns
    // into null, so the entry stays registered but is not drawn.
    const Object* asset = m_Flare.GetInstanceID() != 0 ? Object::IDToPointer(m_Flare.GetInstanceID()) : nullptr;
    update.flareID = asset != nullptr && asset->Is<Flare>() ? asset->GetInstanceID() : 0;
    update.transform = static_cast<Transform*>(gameObject->GetTransformComponent());
    update.directional = m_Directional;
    update.color = m_Color;
    // Turns the layer number into a single bit, for example layer 8 into 256. The & 31 keeps the
    // shift inside the 32-bit range.
    update.layerMask = 1u << (gameObject->GetLayer() & 31);
    update.ignoreLayers = m_IgnoreLayers;
    update.brightness = m_Brightness;
    update.fadeSpeed = m_FadeSpeed;
    manager->UpdateFlare(m_Handle, update);
}

void LensFlare::SetFlareID(int32_t id)
{
    m_Flare = PPtr<Object>(id);
    UpdateEntry();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateEntry();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    UpdateEntry();
}

void LensFlare::SetFadeSpeed(float speed)
{
    m_FadeSpeed = speed;
    UpdateEntry();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    UpdateEntry();
}

void LensFlare::SetIgnoreLayers(uint32_t layers)
{
    m_IgnoreLayers = layers;
    UpdateEntry();
}

// The manager keys its visibility lists by the camera on the same game object, so
// UnregisterFromManager has to look the camera up in the same way to remove that list.
void FlareLayer::RegisterWithManager()
{
    if (EngineFlareManager* manager = GetFlareManager())
        manager->AddCamera(GetGameObject() != nullptr ? GetGameObject()->QueryComponent<Camera>() : nullptr);
}

void FlareLayer::UnregisterFromManager()
{
    if (EngineFlareManager* manager = GetFlareManager())
        manager->RemoveCamera(GetGameObject() != nullptr ? GetGameObject()->QueryComponent<Camera>() : nullptr);
}

void RegisterFlareClasses()
{
    RegisterObjectClass({&Flare::s_Type, NamedObject::GetTypeStatic(), "Flare", "", "Core", 121, sizeof(Flare), &ProduceObjectOfType<Flare>,
                         &InitializeFlareClass, nullptr, &CleanupFlareClass});
    RegisterObjectClass({&LensFlare::s_Type, Behaviour::GetTypeStatic(), "LensFlare", "", "Core", 123, sizeof(LensFlare), &ProduceObjectOfType<LensFlare>});
    RegisterObjectClass({&FlareLayer::s_Type, Behaviour::GetTypeStatic(), "FlareLayer", "", "Core", 124, sizeof(FlareLayer), &ProduceObjectOfType<FlareLayer>});
}
