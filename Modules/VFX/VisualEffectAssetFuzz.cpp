// Feeds arbitrary bytes to the readers of the compiled effect asset: the first byte picks
// the byte order (bit 0) and the plain stream or the checked read against the asset's own
// layout (bit 1). Any input must give a partial read, never a crash or an unbounded
// allocation, and what was read must build an effect's values, exposed table and sheet.

#include <cstddef>
#include <cstdint>

#include "Modules/VFX/Public/VFXExposedPropertyTable.h"
#include "Modules/VFX/Public/VFXPropertySheet.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterVisualEffectAssetClass);
    if (size == 0 || size > (1u << 20))
        return 0;
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    ReadFuzzInputIntoObject(*asset, data[0] & 3, data + 1, size - 1);
    VFXExposedPropertyTable table;
    table.Build(*asset);
    VFXPropertySheetSerializedBase sheet;
    sheet.SyncWithAsset(asset->GetInstanceID());
    table.ApplyPropertySheet(sheet);
    sheet.ReadBackOverrides(table);
    VFXEventAttribute* attribute = VFXEventAttribute::Create(kMemVFX);
    attribute->InitializeFromAsset(*asset);
    VFXEventCopyList list;
    VFXEventAttributeData::BuildEventCopyList(asset->GetEventAttributeTemplate(), *attribute->GetData(), list);
    VFXEventAttributeData::ApplyEventCopyList(list, asset->GetEventAttributeTemplate(), 0, *attribute->GetData(), 0);
    VFXEventAttribute::Destroy(attribute, kMemVFX);
    StreamWriteTransfer writer;
    asset->WriteToStream(writer);
    Object::DestroyPersistentAware(asset);
    return 0;
}
