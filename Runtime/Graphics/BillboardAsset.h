#pragma once
// BillboardAsset: the shape of a flat, camera-facing stand-in for a distant object: a
// small mesh in normalised quad coordinates, the quad's width, height and bottom offset,
// the atlas rectangle of each pre-rendered view (a view stored turned by 90 degrees has
// negative width and height) and the material that draws it. The shape is a reference
// counted record that the asset writes only while it alone holds it (it copies it first
// otherwise), so render nodes and draw jobs keep the data they took.
//
// Stored form (class version 2, after the named-object fields): "width", "bottom",
// "height" (float), "imageTexCoords" (vector of Vector4f), "vertices" (vector of
// Vector2f), "indices" (vector of UInt16), each array aligned, "material"
// (PPtr<Material>). Version 1 data also holds "rotated" (vector of bool) after the
// rectangles; each set flag turns into negative z and w of its rectangle.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SharedBillboardData
{
    explicit SharedBillboardData(MemLabelId memoryLabel) : label(memoryLabel), imageTexCoords(memoryLabel), vertices(memoryLabel), indices(memoryLabel) {}

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    float width = 0.0f;
    float height = 0.0f;
    float bottom = 0.0f;
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with its last reference.
    void Release();
};

// A renderer that shows an asset: told when the asset is destroyed or loaded again.
class AssetUser
{
public:
    virtual void OnAssetDestroyed() = 0;
    virtual void OnAssetChanged() = 0;

protected:
    ~AssetUser() = default;
};

class BillboardAsset : public NamedObject
{
public:
    typedef NamedObject Super;

    BillboardAsset(MemLabelId label, int creationMode);
    ~BillboardAsset() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // Every user is told that the asset changed.
    void OnLoaded(int loadMode) override;
    // Every user is told that the asset is gone; then the data is let go.
    void CleanupBeforeDestroy() override;
    void ResetToDefaults() override;

    const SharedBillboardData& GetData() const { return *m_Data; }
    // The data made the asset's own first.
    SharedBillboardData& EditData();
    // The data with one more reference, for a draw that must keep it.
    SharedBillboardData* AcquireData() const
    {
        m_Data->AddRef();
        return m_Data;
    }
    int32_t GetMaterialID() const { return m_Material.GetInstanceID(); }
    void SetMaterialID(int32_t instanceID) { m_Material.SetInstanceID(instanceID); }
    // Centre (0, height / 2 + bottom, 0), extent (width / 2, height / 2, width / 2): the
    // quad stands on the origin and culls as a cylinder.
    AABB GetBounds() const;

    void AddUser(AssetUser& user) { m_Users.push_back(&user); }
    void RemoveUser(AssetUser& user);

private:
    SharedBillboardData* m_Data;
    PPtr<Object> m_Material;
    std::vector<AssetUser*> m_Users;
};

void RegisterBillboardAssetClass();
