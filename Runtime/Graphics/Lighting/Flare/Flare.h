#pragma once
// Lens flares. A Flare asset is a texture divided into images (m_TextureLayout) and the
// list of elements drawn along the line from the source to the screen centre. A LensFlare
// puts a flare at its game object, with a colour, brightness and fade speed; a light with
// a flare asset does the same (the light component). Only cameras whose game object has
// an enabled FlareLayer draw flares. The components only keep their flare manager entry
// (FlareManager.h) up to date.
//
// Stored forms after the base part:
//   Flare: m_FlareTexture (PPtr<Texture>), m_TextureLayout (int), m_Elements (count, then
//     32 bytes each: m_ImageIndex, m_Position, m_Size, m_Color (4 floats), m_UseLightColor,
//     m_Rotate, m_Zoom, m_Fade), align, m_UseFog (bool).
//   LensFlare: m_Flare (PPtr<Flare>), m_Color, m_Brightness, m_FadeSpeed, m_IgnoreLayers
//     (BitField), m_Directional (bool).

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.0f;
    ColorRGBAf m_Color{0, 0, 0, 0};
    bool m_UseLightColor = false;
    bool m_Rotate = false;
    bool m_Zoom = false;
    bool m_Fade = true;
};
static_assert(sizeof(FlareElement) == 32);

class Flare : public NamedObject
{
public:
    Flare(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    dynamic_array<FlareElement>& GetElements() { return m_Elements; }
    const dynamic_array<FlareElement>& GetElements() const { return m_Elements; }
    int32_t GetTextureID() const { return m_FlareTexture.GetInstanceID(); }
    void SetTextureID(int32_t id) { m_FlareTexture = PPtr<Object>(id); }
    int32_t GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);

    dynamic_array<FlareElement> m_Elements;
    PPtr<Object> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
};

class LensFlare : public Behaviour
{
public:
    LensFlare(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    void SetFlareID(int32_t id);
    int32_t GetFlareID() const { return m_Flare.GetInstanceID(); }
    void SetColor(const ColorRGBAf& color);
    void SetBrightness(float brightness);
    void SetFadeSpeed(float speed);
    void SetDirectional(bool directional);
    void SetIgnoreLayers(uint32_t layers);
    // The manager's entry while registered, else -1.
    int32_t GetHandle() const { return m_Handle; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);
    void UpdateEntry();

    PPtr<Object> m_Flare;
    ColorRGBAf m_Color{1, 1, 1, 0};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 6;
    int32_t m_Handle = -1;
    bool m_Directional = false;
};

class FlareLayer : public Behaviour
{
public:
    FlareLayer(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void RegisterWithManager() override;
    void UnregisterFromManager() override;
};

// Registers Flare (121), LensFlare (123) and FlareLayer (124); the Flare class's
// initialisation creates the flare manager and its clean-up destroys it.
void RegisterFlareClasses();
