#pragma once
// Tilemap: painted cells at integer positions of a lattice. It has no lattice of its
// own: it attaches to the nearest enabled grid on its game object or above it and
// forwards every layout question to that grid. Cells share sprites, matrices, colours
// and tile assets through four reference-counted value arrays; a cell holds one
// reference on each element its indices name, and elements are never removed, so that
// indices stay valid.
//
// Serialized form, after the Behaviour part: "m_Tiles" and "m_AnimatedTiles" (maps
// from "int3_storage" to "Tile" and "TileAnimationData", in cell order y, x, z), the
// value arrays "m_TileAssetArray", "m_TileSpriteArray", "m_TileMatrixArray",
// "m_TileColorArray" ("TilemapRefCountedData": "m_RefCount" and "m_Data"), then
// "m_AnimationFrameRate", "m_Color", "m_Origin", "m_Size", "m_TileAnchor",
// "m_TileOrientation" and "m_TileOrientationMatrix". In the stream a Tile entry is 48
// bytes: position, four indices, the object reference (12 bytes), flags, collider type.

#include <cstdint>
#include <map>
#include <vector>

#include "Modules/Grid/Grid.h"
#include "Modules/Grid/GridLayout.h"
#include "Modules/Tilemap/TilemapTypes.h"
#include "Runtime/Concurrency/JobQueue.h"

class EngineMessage;

class Tilemap : public GridLayout
{
public:
    typedef std::map<Vector3Int, Tile, TileCellOrder> TileMap;
    typedef std::map<Vector3Int, TileAnimationData, TileCellOrder> AnimatedTileMap;
    typedef std::vector<TilemapRefCountedData<PPtr<Object>>> ObjectArray;
    typedef std::vector<TilemapRefCountedData<Matrix4x4f>> MatrixArray;
    typedef std::vector<TilemapRefCountedData<ColorRGBAf>> ColorArray;

    Tilemap(MemLabelId label, int creationMode);
    ~Tilemap() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The hierarchy system that tells a tilemap its transform changed parent; -1 until
    // the class starts.
    static int32_t kSystemParentHierarchy;

    void ResetToDefaults() override;
    void Reset() override;
    void OnLoaded(int loadMode) override;
    void Update() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    // Layout questions, answered by the parent grid; without one, a unit rectangle
    // lattice that maps everything to zero.
    Vector3f GetCellSize() const override;
    Vector3f GetCellGap() const override;
    int32_t GetCellLayout() const override;
    int32_t GetCellSwizzle() const override;
    Vector3f CellToLocal(const Vector3Int& cell) const override;
    Vector3Int LocalToCell(const Vector3f& local) const override;
    Vector3f CellToLocalInterpolated(const Vector3f& cell) const override;
    Vector3f LocalToCellInterpolated(const Vector3f& local) const override;
    AABB GetBoundsLocal(const Vector3Int& cell) const override;
    AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const override;
    int GetLayoutCellVertexCount() const override;
    const float* GetLayoutCellVertices() const override;
    Vector3f GetLayoutCellCenter() const override;

    // The parent grid's setters; without a grid a warning and no change.
    void SetCellSize(const Vector3f& size);
    void SetCellGap(const Vector3f& gap);
    void SetCellLayout(int32_t layout);
    void SetCellSwizzle(int32_t swizzle);

    // Held by instance ID, so that a destroyed grid reads as none.
    Grid* GetParentGrid() const { return m_ParentGrid.Get(); }
    // The first grid on the game object or above it that is enabled and active.
    Grid* FindParentGrid() const;
    // Looks the grid up again and tells the game object's components (mask 4).
    void RefreshParentGrid();

    const TileMap& GetTiles() const { return m_Tiles; }
    TileMap& GetTiles() { return m_Tiles; }
    const AnimatedTileMap& GetAnimatedTiles() const { return m_AnimatedTiles; }
    AnimatedTileMap& GetAnimatedTiles() { return m_AnimatedTiles; }
    const ObjectArray& GetTileAssetArray() const { return m_TileAssetArray; }
    const ObjectArray& GetTileSpriteArray() const { return m_TileSpriteArray; }
    const MatrixArray& GetTileMatrixArray() const { return m_TileMatrixArray; }
    const ColorArray& GetTileColorArray() const { return m_TileColorArray; }
    ObjectArray& GetTileAssetArray() { return m_TileAssetArray; }
    ObjectArray& GetTileSpriteArray() { return m_TileSpriteArray; }
    MatrixArray& GetTileMatrixArray() { return m_TileMatrixArray; }
    ColorArray& GetTileColorArray() { return m_TileColorArray; }

    float GetAnimationFrameRate() const { return m_AnimationFrameRate; }
    void SetAnimationFrameRate(float rate) { m_AnimationFrameRate = rate; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const Vector3Int& GetOrigin() const { return m_Origin; }
    const Vector3Int& GetSize() const { return m_Size; }
    void SetOrigin(const Vector3Int& origin) { m_Origin = origin; }
    void SetSize(const Vector3Int& size) { m_Size = size; }
    const Vector3f& GetTileAnchor() const { return m_TileAnchor; }
    void SetTileAnchor(const Vector3f& anchor) { m_TileAnchor = anchor; }
    int32_t GetTileOrientation() const { return m_TileOrientation; }
    void SetTileOrientation(int32_t orientation) { m_TileOrientation = orientation; }
    void SetTileOrientationMatrix(const Matrix4x4f& matrix) { m_TileOrientationMatrix = matrix; }
    // One of six preset rotations for orientations 0 to 5, else the stored matrix.
    Matrix4x4f GetTileOrientationMatrix() const;

    // Instance ID of the cell's tile asset; 0 without a cell or a valid index.
    int32_t GetTileAsset(const Vector3Int& position) const;

    // Empties the cells and the value arrays; tells the components (mask 7).
    void ClearAllTiles();

    // Asks the cell's tile asset for its data again; a cell without a usable asset, or
    // whose asset gives nothing, has its data cleared and its animation removed.
    void RefreshTile(const Vector3Int& position);
    // Sets a painted cell's values from the data. A cell missing any of its sprite,
    // matrix and colour is new and takes all of them; otherwise the matrix and colour
    // follow the data only when its flags say so.
    void ApplyTileData(const Vector3Int& position, const TileData& data);
    // Drops a painted cell's sprite, matrix, colour, flags and collider type; the cell
    // and its tile asset stay.
    void ClearTileData(const Vector3Int& position);
    // No frames removes the cell's animation.
    void SetTileAnimationData(const Vector3Int& position, const std::vector<PPtr<Object>>& frames, float speed, float timeOffset);
    void SetAnimationFrameSprite(const Vector3Int& position, int32_t sprite);
    // A renderer's visible cell rectangle for this frame's animation step.
    void AddVisibleRegion(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
    // Steps the animated cells inside this frame's visible regions.
    void UpdateAnimations(const TilemapAnimationClock& clock);

    // The cell's current sprite (its animation frame's when it shows one), matrix and
    // colour; an index that names nothing gives none, identity and white.
    int32_t GetTileSprite(const Tile& tile) const;
    Matrix4x4f GetTileMatrix(const Tile& tile) const;
    ColorRGBAf GetTileColor(const Tile& tile) const;

    bool IsStartUpPending() const { return m_StartUpPending; }

    // The run-time sprite list that animation frames name; 0 for a released entry.
    uint32_t GetRuntimeSpriteCount() const { return static_cast<uint32_t>(m_RuntimeSprites.size()); }
    int32_t GetRuntimeSprite(uint32_t index) const { return index < m_RuntimeSprites.size() ? m_RuntimeSprites[index].spriteInstanceID : 0; }

    // Chunk builds read the cells and value arrays from worker jobs: every writer waits
    // for the builds scheduled so far before it changes them.
    void AddPendingReader(const JobFence& fence) const;
    void SyncPendingReaders() const;

    template<typename Fields>
    void TransferFields(Fields& fields);

protected:
    void SendTilemapChanged(int32_t mask);
    void SendTileChange(const EngineMessage& message, const Vector3Int& position, uint32_t mask);
    void DestroyTileInstance(Tile& tile);
    bool RefreshTileFromAsset(const Vector3Int& position, Object& asset);
    void InstantiateAndStartUpTile(const Vector3Int& position, Tile& tile);
    // A copy of the cell's object under the tilemap at the cell; null without one.
    GameObject* InstantiateTileObject(const Vector3Int& position, Tile& tile);
    void StartUpAllTiles();
    void SetParentHierarchyInterest(bool interested);
    void StepAnimation(const Vector3Int& position, TileAnimationData& animation, double now);
    uint32_t AddObjectRef(ObjectArray& array, int32_t instanceID);
    uint32_t AddMatrixRef(const Matrix4x4f& matrix);
    uint32_t AddColorRef(const ColorRGBAf& color);
    uint32_t AddRuntimeSpriteRef(int32_t instanceID);
    void ReleaseSprite(uint32_t index);
    void ReleaseMatrix(uint32_t index);
    void ReleaseColor(uint32_t index);
    void ReleaseRuntimeSprite(uint32_t index);

    TileMap m_Tiles;
    AnimatedTileMap m_AnimatedTiles;
    ObjectArray m_TileAssetArray;
    ObjectArray m_TileSpriteArray;
    MatrixArray m_TileMatrixArray;
    ColorArray m_TileColorArray;
    float m_AnimationFrameRate = 1.0f;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector3Int m_Origin{0, 0, 0};
    Vector3Int m_Size{0, 0, 1};
    Vector3f m_TileAnchor{0.5f, 0.5f, 0.0f};
    int32_t m_TileOrientation = 0;
    Matrix4x4f m_TileOrientationMatrix;

    // Run-time state.
    struct RuntimeSprite
    {
        uint32_t refCount = 0;
        int32_t spriteInstanceID = 0;
    };
    std::vector<RuntimeSprite> m_RuntimeSprites;
    struct CellRegion
    {
        int32_t xMin, yMin, xMax, yMax;
    };
    std::vector<CellRegion> m_Regions;
    PPtr<Grid> m_ParentGrid;
    BehaviourListNode m_UpdateNode;
    bool m_StartUpPending = false;
    mutable std::vector<JobFence> m_PendingReaders;

private:
    // Indices that name no element of their array become none, so that a stored index
    // is never followed past its array.
    void DropIndicesOutsideArrays();
};

void RegisterTilemapClass();
