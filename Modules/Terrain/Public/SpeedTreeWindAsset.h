#pragma once
// SpeedTreeWindAsset: the wind description of a SpeedTree model, one SpeedTreeWind record
// held by value. While the asset is loaded its record is listed with the local wind
// manager, which animates it for every tree of the model.
//
// Serialized form, after the name: m_Wind ("SpeedTreeWind", the 1376-byte parameter block).

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/BaseClasses/NamedObject.h"

class SpeedTreeWindAsset : public NamedObject
{
public:
    typedef NamedObject Super;
    SpeedTreeWindAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    SpeedTreeWind m_Wind;
};

void RegisterSpeedTreeWindAssetClass();
