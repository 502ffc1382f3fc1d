/*
 * Keeps a billboard's shape in a reference counted record, loads and stores it, and tells the
 * registered users when it changes or goes. Writes pass through EditData, which swaps in a private
 * copy while anyone else holds the record, so readers with a reference keep what they took.
 * CleanupBeforeDestroy gives the record up, after which the data accessors must not be called.
 */
#include "Runtime/Graphics/BillboardAsset.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord BillboardAsset::s_Type;

namespace
{
constexpr int kBillboardAssetVersion = 2;

SharedBillboardData* NewBillboardData(MemLabelId label)
{
    // The label is used twice: for this allocation and, inside the record, for its arrays and its
    // later deletion. The new record's one reference belongs to the caller.
    return NuvroNew<SharedBillboardData>(label, label);
}

// A view stored turned by 90 degrees carries the sign bit on its width and height.
void MarkRotated(Vector4f& rectangle)
{
    uint32_t bits[2];
    std::memcpy(&bits[0], &rectangle.z, 4);
    std::memcpy(&bits[1], &rectangle.w, 4);
    // Flipping the bit turns 0.25 into -0.25 and also marks a zero size; a second call would undo
    // the mark.
    bits[0] ^= 0x80000000u;
    bits[1] ^= 0x80000000u;
    std::memcpy(&rectangle.z, &bits[0], 4);
    std::memcpy(&rectangle.w, &bits[1], 4);
}
} // namespace

void SharedBillboardData::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out first, since the member dies with the record.
    const MemLabelId memoryLabel = label;
    NuvroDelete(this, memoryLabel);
}

BillboardAsset::BillboardAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode), m_Data(NewBillboardData(label))
{
    ResetToDefaults();
}

BillboardAsset::~BillboardAsset()
{
    // Null once CleanupBeforeDestroy has run, which already gave the reference back.
    if (m_Data != nullptr)
        m_Data->Release();
}

SharedBillboardData& BillboardAsset::EditData()
{
    if (m_Data->refCount.load(std::memory_order_acquire) != 1)
    {
        SharedBillboardData* copy = NewBillboardData(m_Data->label);
        copy->width = m_Data->width;
        copy->height = m_Data->height;
        copy->bottom = m_Data->bottom;
        copy->imageTexCoords = m_Data->imageTexCoords;
        copy->vertices = m_Data->vertices;
        copy->indices = m_Data->indices;
        // Released only after the copying, because the other holders may have let go meanwhile and
        // this could free the record.
        m_Data->Release();
        m_Data = copy;
    }
    return *m_Data;
}

template<typename Fields>
void BillboardAsset::TransferFields(Fields& fields)
{
    fields.Version(kBillboardAssetVersion);
    SharedBillboardData* data = m_Data;
    // Reading fills a record held by the asset alone, so a draw in progress never sees half-loaded
    // arrays.
    if constexpr (Fields::kReading)
        data = &EditData();
    fields.Basic("width", data->width);
    fields.Basic("bottom", data->bottom);
    fields.Basic("height", data->height);
    fields.Array("imageTexCoords", data->imageTexCoords, [&](Vector4f& rectangle) { fields.Value("data", rectangle); });
    fields.Align();
    if constexpr (Fields::kChecked)
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
        {
            std::vector<uint8_t> rotated;
            fields.Array("rotated", rotated, [&](uint8_t& flag) { fields.Basic("data", flag, 0, "bool"); });
            fields.Align();
            // The two stored arrays may differ in length; flags without a rectangle are ignored.
            // Flags {0, 1} turn only the second rectangle.
            const size_t shared = std::min(rotated.size(), data->imageTexCoords.size());
            for (size_t i = 0; i < shared; ++i)
                if (rotated[i] != 0)
                    MarkRotated(data->imageTexCoords[i]);
        }
    fields.Array("vertices", data->vertices, [&](Vector2f& vertex) { fields.Value("data", vertex); });
    fields.Align();
    fields.Array("indices", data->indices, [&](uint16_t& index) { fields.Basic("data", index); });
    fields.Align();
    fields.Reference("material", m_Material, "Material");
}

NUVRO_DEFINE_FIELD_TRANSFERS(BillboardAsset)

void BillboardAsset::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A copy is walked, so a user may add or remove itself during its callback.
    const std::vector<AssetUser*> told = m_Users;
    for (AssetUser* user : told)
        user->OnAssetChanged();
}

void BillboardAsset::CleanupBeforeDestroy()
{
    const std::vector<AssetUser*> told = m_Users;
    // Cleared before the calls, so a RemoveUser from a callback finds nothing to erase. The data
    // is still there while the users are told.
    m_Users.clear();
    for (AssetUser* user : told)
        user->OnAssetDestroyed();
    Super::CleanupBeforeDestroy();
    m_Data->Release();
    m_Data = nullptr;
}

void BillboardAsset::ResetToDefaults()
{
    SharedBillboardData& data = EditData();
    data.width = 0.0f;
    data.height = 0.0f;
    data.bottom = 0.0f;
    data.imageTexCoords.clear_dealloc();
    data.vertices.clear();
    data.indices.clear();
}

AABB BillboardAsset::GetBounds() const
{
    const SharedBillboardData& data = *m_Data;
    // With width 2, height 4 and bottom -1 the centre is (0, 1, 0) and the extent (1, 2, 1), so
    // the box spans -1 to 3 in y.
    return AABB(Vector3f(0.0f, data.height * 0.5f + data.bottom, 0.0f), Vector3f(data.width * 0.5f, data.height * 0.5f, data.width * 0.5f));
}

void BillboardAsset::RemoveUser(AssetUser& user)
{
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), &user), m_Users.end());
}

void RegisterBillboardAssetClass()
{
    RegisterObjectClass({&BillboardAsset::s_Type, NamedObject::GetTypeStatic(), "BillboardAsset", "", "Core", 226, sizeof(BillboardAsset),
                         &ProduceObjectOfType<BillboardAsset>});
}
