#pragma once
// TilemapCollider2D: 2D physics shapes for the painted cells of the tilemap on its game
// object. A cell whose collider type is 1 contributes its sprite's physics shape (or the
// outline traced from the sprite, once per sprite), type 2 its grid cell, placed at the
// cell with the tile's matrix. The collider records each cell's state before and after a
// change and, once per frame in the late update, replaces only the shapes of the changed
// cells; under a composite collider it unites the outlines of painted cells with what it
// handed over before and cuts those of erased cells out of it.
// It stores nothing beyond the collider fields.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Modules/Grid/Vector3Int.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Tilemap/TilemapTypes.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

class Tilemap;

// One pending record: the cell's state before (kind 1) or after (kind 0) a change.
struct TilemapTileChange
{
    int32_t kind = 0;
    int32_t sprite = 0;
    Matrix4x4f matrix = Matrix4x4f::identity;
    Vector3Int position;
    int32_t colliderType = 0;
};

class TilemapCollider2D : public Collider2D
{
public:
    typedef Collider2D Super;

    TilemapCollider2D(MemLabelId label, int creationMode);
    ~TilemapCollider2D() override;
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void LateUpdate() override;
    void DestroyShapes(int mode, bool sendCallbacks) override;
    int GetCompositeUsage() const override { return 2; }
    bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    bool GenerateCompositePaths(IntegerPaths2D& paths, const Matrix4x4f& colliderToBody) override;

    // Messages of the tilemap and the game object.
    void OnTilemapChanged(int32_t mask);
    void RecordTileChange(const Vector3Int& position, uint32_t mask, int32_t kind);
    void OnComponentAddedToGameObject(Object* component);
    void OnComponentRemovedFromGameObject(Object* component);

    // The changes recorded since the last late update, and their application.
    void ApplyPendingChanges();
    const std::vector<TilemapTileChange>& GetPendingChanges() const { return m_PendingChanges; }
    // The first and last fixture index of each cell with shapes.
    typedef std::map<Vector3Int, std::pair<int32_t, int32_t>, TileCellOrder> CellShapeMap;
    const CellShapeMap& GetCellShapes() const { return m_CellShapes; }
    size_t GetCachedSpriteOutlineCount() const { return m_SpriteOutlines.size(); }
    Tilemap* GetTilemap() const;

    // Appends the outlines of one cell in collider space; false when it has none.
    bool BuildCellPaths(FloatPaths2D& paths, const Vector3Int& cell, int32_t sprite, const Matrix4x4f& matrix, int32_t colliderType);

private:
    void ForgetChanges();
    // The cell's current sprite, matrix and collider type; false when it gives no shape.
    bool ReadCell(const Vector3Int& position, TilemapTileChange& change) const;
    // The outlines of a stored cell as a whole build sees it: none for a cell showing an
    // animation frame or without a matrix.
    bool BuildStoredCellPaths(FloatPaths2D& paths, const Vector3Int& position, const Tile& tile);
    void ApplyChangesToComposite(const std::vector<TilemapTileChange>& changes);

    PPtr<Tilemap> m_Tilemap;
    std::vector<TilemapTileChange> m_PendingChanges;
    std::map<int32_t, FloatPaths2D> m_SpriteOutlines;
    CellShapeMap m_CellShapes;
    BehaviourListNode m_LateUpdateNode;
    bool m_RebuildAll = false;
};

void RegisterTilemapCollider2DClass();
