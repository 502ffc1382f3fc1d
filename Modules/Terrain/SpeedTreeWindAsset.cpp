/*
 * Wraps one wind record as a loadable asset: four transfer methods move it through serialization,
 * and two lifecycle hooks announce it to the local wind manager and withdraw it. Each method runs
 * its NamedObject counterpart too, first everywhere except in cleanup.
 */
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"

#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord SpeedTreeWindAsset::s_Type;

void SpeedTreeWindAsset::CleanupBeforeDestroy()
{
    // Withdraws the wind while this object is still intact, before the base cleanup runs; with no
    // manager there is nothing to withdraw from.
    if (SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager())
        manager->UnregisterSharedWind(m_Wind);
    NamedObject::CleanupBeforeDestroy();
}

void SpeedTreeWindAsset::OnLoaded(int loadMode)
{
    NamedObject::OnLoaded(loadMode);
    // Without a manager the asset still loads, but its wind goes unregistered.
    if (SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager())
        manager->RegisterSharedWind(m_Wind);
}

void SpeedTreeWindAsset::WriteToStream(StreamWriteTransfer& transfer)
{
    NamedObject::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    fields.Record("m_Wind", "SpeedTreeWind", &m_Wind, [&] { m_Wind.TransferFields(fields); });
}

void SpeedTreeWindAsset::ReadFromStream(StreamReadTransfer& transfer)
{
    // Base data comes first, mirroring WriteToStream; a different order here would read the wind
    // from the wrong position.
    NamedObject::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    fields.Record("m_Wind", "SpeedTreeWind", &m_Wind, [&] { m_Wind.TransferFields(fields); });
}

void SpeedTreeWindAsset::BuildTypeTree(TypeTreeTransfer& transfer)
{
    NamedObject::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    // Name and type string must match the other three transfers.
    fields.Record("m_Wind", "SpeedTreeWind", &m_Wind, [&] { m_Wind.TransferFields(fields); });
}

void SpeedTreeWindAsset::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    NamedObject::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    fields.Record("m_Wind", "SpeedTreeWind", &m_Wind, [&] { m_Wind.TransferFields(fields); });
}

void RegisterSpeedTreeWindAssetClass()
{
    RegisterObjectClass({&SpeedTreeWindAsset::s_Type, NamedObject::GetTypeStatic(), "SpeedTreeWindAsset", "", "Terrain", 228, sizeof(SpeedTreeWindAsset),
                         &ProduceObjectOfType<SpeedTreeWindAsset>});
}
