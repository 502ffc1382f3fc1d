#pragma once
// Halo: a soft glowing disc drawn around its game object's position, in its colour (gamma
// space) with a radius of m_Size world units. The component only keeps an entry of the
// halo manager (HaloManager.h) up to date while it is enabled and active; the manager
// draws it. HaloLayer is an empty behaviour kept for stored scenes that carry it.
//
// Stored form after the behaviour part: m_Color (4 bytes r, g, b, a), m_Size (float).

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Color.h"

class Halo : public Behaviour
{
public:
    Halo(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    ColorRGBA32 GetColor() const { return m_Color; }
    float GetSize() const { return m_Size; }
    void SetColor(ColorRGBA32 color);
    void SetSize(float size);
    // The manager's handle while registered, else 0.
    int32_t GetHandle() const { return m_Handle; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);
    void UpdateEntry();

    ColorRGBA32 m_Color{128, 128, 128, 255};
    float m_Size = 5.0f;
    int32_t m_Handle = 0;
};

class HaloLayer : public Behaviour
{
public:
    HaloLayer(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// Registers Halo (type 122) and HaloLayer (type 125); the Halo class's initialisation
// creates the halo manager and its clean-up destroys it.
void RegisterHaloClasses();
