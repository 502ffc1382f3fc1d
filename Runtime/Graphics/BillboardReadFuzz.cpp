// Feeds bytes to the billboard asset's stored-form readers, then builds the geometry of
// two instances of what was read into buffers of exactly the asset's counts and writes
// the asset back: any input must give an asset, never a read or write past its data.
//
// First byte: bit 3 the checked read against the class's own tree instead of the stream
// read, bit 7 big-endian data.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/BillboardDrawing.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
void RegisterBillboardClasses()
{
    RegisterBillboardAssetClass();
}

void SetUpBillboardFuzzing()
{
    static const bool done = [] {
        InitializeObjectModelForFuzzing(&RegisterBillboardClasses);
        return true;
    }();
    (void)done;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetUpBillboardFuzzing();
    const bool checked = (data[0] & 8) != 0;
    const int options = (data[0] & 0x80) != 0 ? kSwapEndianess : 0;
    BillboardAsset* asset = NewObject<BillboardAsset>();
    dynamic_array<uint8_t> bytes(data + 1, data + size, kMemTempAlloc);
    if (checked)
    {
        TypeTree tree;
        BuildTypeTreeForObject(*asset, tree, 0);
        ReadObjectChecked(*asset, tree, bytes, options);
    }
    else
        ReadObjectFromBytes(*asset, bytes, options);
    asset->OnLoaded(kDefaultAwakeFromLoad);
    const SharedBillboardData& shape = asset->GetData();
    if (BillboardShapeCanDraw(shape))
    {
        BillboardInstance instances[2];
        instances[0].data = instances[1].data = &shape;
        std::vector<uint16_t> indices(shape.indices.size() * 2);
        std::vector<BillboardVertex> vertices(shape.vertices.size() * 2);
        WriteBillboardGeometry(instances, 0, 2, 0, indices.data(), vertices.data());
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(*asset, written, 0);
    Object::DestroyPersistentAware(asset);
    return 0;
}
