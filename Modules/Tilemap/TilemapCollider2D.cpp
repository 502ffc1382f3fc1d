/*
 * Turns the cells of a tilemap into physics shapes and keeps those shapes in step as tiles change.
 * Tilemap messages either ask for a full rebuild or record single-cell changes, and nothing is
 * applied until LateUpdate, where a full rebuild takes precedence. Single changes then patch
 * either this collider's own fixtures, through the per-cell index ranges in m_CellShapes, or the
 * integer outlines held by a composite collider. Full builds and patches share BuildCellPaths, so
 * a cell gets the same outline either way. The ranges stay valid only while they match the fixture
 * order, so whatever adds or removes fixtures here must update or drop them.
 */
#include "Modules/Tilemap/TilemapCollider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/PolygonPaths2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapMessages.h"
#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Geometry/Polygon2D.h"

TypeRecord TilemapCollider2D::s_Type;

namespace
{
// The masks of the changes that move shapes: tile data, and the whole map's bits that
// the collider rebuilds for. Animation frames (0x40000) never touch it.
constexpr uint32_t kShapeChangeMask = 0x8b0004;
constexpr float kPointMergeDistance = 0.0025f;

// Compares element by element with a tolerance of 1e-5, so rounding noise in a recomputed matrix
// does not count as a new tile state.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > 1e-5f)
            return false;
    return true;
}

// Leaves out kind on purpose: RecordTileChange needs to find a before record and an after record
// of the same state equal so that they can cancel out.
bool SameState(const TilemapTileChange& a, const TilemapTileChange& b)
{
    return a.sprite == b.sprite && a.position == b.position && a.colliderType == b.colliderType && SameMatrix(a.matrix, b.matrix);
}

// Resolves the ID on each use instead of keeping a pointer, so a sprite that is gone, an ID of 0
// or an object of another type all come back as null.
const Sprite* LiveSprite(int32_t instanceID)
{
    const Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Sprite>() ? static_cast<const Sprite*>(object) : nullptr;
}

// The polygon is only a temporary carrier that brings the float outlines into the form
// ToIntegerPaths takes. The path count has to be set before the paths are filled in by index.
IntegerPaths2D ToIntegerCellPaths(const FloatPaths2D& paths, const Matrix4x4f& colliderToBody, const Vector2f& offset)
{
    Polygon2D polygon(kMemTempAlloc);
    polygon.SetPathCount(static_cast<int>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
        polygon.SetPath(static_cast<int>(i), paths[i]);
    return ToIntegerPaths(polygon, colliderToBody, offset);
}

// Starts inverted, with min at plus infinity and max at minus infinity, so the first point sets
// both corners. A box that never received a point stays inverted and overlaps nothing.
struct PathBounds2D
{
    Vector2f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    Vector2f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
};

PathBounds2D BoundsOf(const FloatPaths2D& paths)
{
    PathBounds2D bounds;
    for (const dynamic_array<Vector2f>& path : paths)
        for (const Vector2f& point : path)
        {
            bounds.min = Vector2f(std::min(bounds.min.x, point.x), std::min(bounds.min.y, point.y));
            bounds.max = Vector2f(std::max(bounds.max.x, point.x), std::max(bounds.max.y, point.y));
        }
    return bounds;
}

// Boxes that only touch count as overlapping: a cut along a shared edge may take the
// edge's last integer unit.
bool Overlap(const PathBounds2D& a, const PathBounds2D& b)
{
    // With x ranges 0..1 and 1..2 the tests are 0 <= 2 and 1 <= 1, so neighbours that share the
    // edge at x = 1 pass.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

void ColliderOnTilemapChangedMessage(Object* receiver, int32_t, const void* data)
{
    static_cast<TilemapCollider2D*>(receiver)->OnTilemapChanged(*static_cast<const int32_t*>(data));
}

// Passes kind 1: the tile still holds its old state here, so the record describes the outline to
// take away.
void ColliderOnTilePreChangeMessage(Object* receiver, int32_t, const void* data)
{
    const TilemapTileChangeInfo& info = *static_cast<const TilemapTileChangeInfo*>(data);
    static_cast<TilemapCollider2D*>(receiver)->RecordTileChange(info.position, info.mask, 1);
}

// Passes kind 0: the tile already holds its new state, so the record describes the outline to add.
void ColliderOnTileChangedMessage(Object* receiver, int32_t, const void* data)
{
    const TilemapTileChangeInfo& info = *static_cast<const TilemapTileChangeInfo*>(data);
    static_cast<TilemapCollider2D*>(receiver)->RecordTileChange(info.position, info.mask, 0);
}

// The payload of the component messages is the component itself, not a struct about it, hence the
// direct cast.
void ColliderOnComponentAddedMessage(Object* receiver, int32_t, const void* data)
{
    static_cast<TilemapCollider2D*>(receiver)->OnComponentAddedToGameObject(static_cast<Object*>(const_cast<void*>(data)));
}

void ColliderOnComponentRemovedMessage(Object* receiver, int32_t, const void* data)
{
    static_cast<TilemapCollider2D*>(receiver)->OnComponentRemovedFromGameObject(static_cast<Object*>(const_cast<void*>(data)));
}

// The handlers cast their payload without a check, so each one must stay paired with the message
// whose payload type it expects.
void InitializeTilemapCollider2DClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    const TypeRecord* type = TilemapCollider2D::GetTypeStatic();
    table.RegisterHandler(type, GetTilemapChangedMessage(), &ColliderOnTilemapChangedMessage, nullptr);
    table.RegisterHandler(type, GetTilemapTilePreChangeMessage(), &ColliderOnTilePreChangeMessage, nullptr);
    table.RegisterHandler(type, GetTilemapTileChangedMessage(), &ColliderOnTileChangedMessage, nullptr);
    table.RegisterHandler(type, GetDidAddComponentMessage(), &ColliderOnComponentAddedMessage, Nuvro::Component::GetTypeStatic());
    table.RegisterHandler(type, GetDidRemoveComponentMessage(), &ColliderOnComponentRemovedMessage, Nuvro::Component::GetTypeStatic());
}
} // namespace

TilemapCollider2D::TilemapCollider2D(MemLabelId label, int creationMode) : Collider2D(label, creationMode), m_LateUpdateNode(this) {}

TilemapCollider2D::~TilemapCollider2D() = default;

Tilemap* TilemapCollider2D::GetTilemap() const
{
    return m_Tilemap.Get();
}

// Looks up the tilemap before the base class runs, so anything the base does while loading can
// already reach it. On an inactive object the reference is left as it was.
void TilemapCollider2D::OnLoaded(int loadMode)
{
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActive())
        m_Tilemap = gameObject->QueryComponent<Tilemap>();
    Super::OnLoaded(loadMode);
}

// Drops the records and the fixture ranges together. The sprite outlines survive, because they
// depend on the sprite and not on the fixtures.
void TilemapCollider2D::ForgetChanges()
{
    m_PendingChanges.clear();
    m_CellShapes.clear();
}

void TilemapCollider2D::Reset()
{
    Super::Reset();
    ForgetChanges();
    m_SpriteOutlines.clear();
}

void TilemapCollider2D::RegisterWithManager()
{
    Super::RegisterWithManager();
    // Unlinking first keeps a repeated registration from adding a node that is still in the list.
    m_LateUpdateNode.RemoveFromList();
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1);
}

void TilemapCollider2D::UnregisterFromManager()
{
    m_LateUpdateNode.RemoveFromList();
    Super::UnregisterFromManager();
}

void TilemapCollider2D::DestroyShapes(int mode, bool sendCallbacks)
{
    Super::DestroyShapes(mode, sendCallbacks);
    // The ranges index fixtures that the base call has just destroyed. Kept, they would make a
    // later patch remove the wrong ones.
    ForgetChanges();
}

// A full rebuild reads every tile afresh, so the single changes recorded so far are redundant. The
// work itself waits for LateUpdate, which folds several messages in one frame into one rebuild.
void TilemapCollider2D::OnTilemapChanged(int32_t mask)
{
    if ((static_cast<uint32_t>(mask) & kShapeChangeMask) == 0)
        return;
    m_PendingChanges.clear();
    m_RebuildAll = true;
}

void TilemapCollider2D::OnComponentAddedToGameObject(Object* component)
{
    GameObject* gameObject = GetGameObject();
    if (component != nullptr && component->Is<Tilemap>() && gameObject != nullptr && gameObject->IsActive())
        m_Tilemap = static_cast<Tilemap*>(component);
}

void TilemapCollider2D::OnComponentRemovedFromGameObject(Object* component)
{
    // Only the loss of the tilemap in use matters; removing another component leaves the shapes
    // alone.
    if (component != nullptr && component->GetInstanceID() == m_Tilemap.GetInstanceID())
    {
        m_Tilemap = nullptr;
        Reset();
    }
}

// Captures the state of a cell that can produce a shape, and returns false for one that cannot: no
// tile, collider type 0, a dead sprite or an index out of range. The caller must have checked that
// the tilemap exists. The kind is left for the caller to set, and change may be partly filled on
// failure.
bool TilemapCollider2D::ReadCell(const Vector3Int& position, TilemapTileChange& change) const
{
    const Tilemap* tilemap = GetTilemap();
    const auto found = tilemap->GetTiles().find(position);
    if (found == tilemap->GetTiles().end() || found->second.m_ColliderType == 0)
        return false;
    const Tile& tile = found->second;
    change.position = position;
    change.colliderType = tile.m_ColliderType;
    // Type 2 takes its outline from the grid cell, so its sprite stays 0 and a mere sprite swap
    // compares as the same state.
    change.sprite = 0;
    if (tile.m_ColliderType == 1)
    {
        const Tilemap::ObjectArray& sprites = tilemap->GetTileSpriteArray();
        if (tile.m_TileSpriteIndex >= sprites.size())
            return false;
        change.sprite = sprites[tile.m_TileSpriteIndex].m_Data.GetInstanceID();
        if (LiveSprite(change.sprite) == nullptr)
            return false;
    }
    const Tilemap::MatrixArray& matrices = tilemap->GetTileMatrixArray();
    if (tile.m_TileMatrixIndex >= matrices.size())
        return false;
    change.matrix = matrices[tile.m_TileMatrixIndex].m_Data;
    return true;
}

// Called before and after each tile edit, and stores only states that have a shape. Painting an
// empty cell thus leaves one kind 0 record, and erasing leaves one kind 1 record. Turning S into T
// and back gives remove S, add T; then remove T cancels add T, and add S cancels remove S, so
// nothing is left to do. Only the last record is compared, so order across cells is kept.
void TilemapCollider2D::RecordTileChange(const Vector3Int& position, uint32_t mask, int32_t kind)
{
    GameObject* gameObject = GetGameObject();
    // A mask with its top bit set is negative as a signed value and is ignored, even if it also
    // holds shape bits.
    if (gameObject == nullptr || !gameObject->IsActive() || GetTilemap() == nullptr || static_cast<int32_t>(mask) < 0 || (mask & kShapeChangeMask) == 0)
        return;
    TilemapTileChange change;
    change.kind = kind;
    if (!ReadCell(position, change))
        return;
    if (!m_PendingChanges.empty() && SameState(m_PendingChanges.back(), change))
    {
        // The same state again is dropped; the other kind undoes the last record.
        if (m_PendingChanges.back().kind != kind)
            m_PendingChanges.pop_back();
        return;
    }
    m_PendingChanges.push_back(change);
}

void TilemapCollider2D::LateUpdate()
{
    if (m_RebuildAll)
    {
        // Cleared before the rebuild, so a request raised while it runs is kept for the next
        // LateUpdate.
        m_RebuildAll = false;
        RecreateShapes(nullptr);
        return;
    }
    ApplyPendingChanges();
}

// Appends the outlines of one cell in collider space. Type 1 uses the sprite's own physics shape
// or else a generated outline; type 2 uses the layout cell; other types fail. Each early failure
// comes before the first append, so a failed cell leaves paths untouched.
bool TilemapCollider2D::BuildCellPaths(FloatPaths2D& paths, const Vector3Int& cell, int32_t sprite, const Matrix4x4f& matrix, int32_t colliderType)
{
    const Tilemap* tilemap = GetTilemap();
    if (tilemap == nullptr)
        return false;
    // The list may already hold other cells' outlines, as in GenerateCompositePaths. Only entries
    // from this index on are placed below; moving the earlier ones again would shift them twice.
    const size_t first = paths.size();
    if (colliderType == 1)
    {
        const Sprite* live = LiveSprite(sprite);
        if (live == nullptr)
            return false;
        const std::vector<dynamic_array<Vector2f>>* custom = live->GetPhysicsShapePaths();
        if (custom != nullptr && !custom->empty())
        {
            for (const dynamic_array<Vector2f>& path : *custom)
                paths.push_back(path);
        }
        else
        {
            // Generated outlines are cached by sprite ID in sprite space, before matrix and
            // position, so all cells that use a sprite share one entry. Entries stay until Reset.
            auto cached = m_SpriteOutlines.find(sprite);
            if (cached == m_SpriteOutlines.end())
            {
                std::vector<dynamic_array<Vector2f>> outlines;
                live->GenerateOutline(200, 1, outlines, -1, 0.25f);
                cached = m_SpriteOutlines.emplace(sprite, FloatPaths2D(outlines.begin(), outlines.end())).first;
            }
            for (const dynamic_array<Vector2f>& path : cached->second)
                paths.push_back(path);
        }
    }
    else if (colliderType == 2)
    {
        const int count = tilemap->GetLayoutCellVertexCount();
        const float* vertices = tilemap->GetLayoutCellVertices();
        if (count < 2 || vertices == nullptr)
            return false;
        const Vector3f centre = tilemap->GetLayoutCellCenter();
        const Vector3f size = tilemap->GetCellSize();
        dynamic_array<Vector2f> path(kMemTempAlloc);
        for (int i = 0; i < count; ++i)
        {
            // Each vertex takes four floats, of which the first three are read. It is centred
            // before scaling: x = 1 with centre 0.5 and size 2 becomes 1, and x = 0 becomes -1.
            const Vector3f vertex(vertices[i * 4], vertices[i * 4 + 1], vertices[i * 4 + 2]);
            const Vector3f scaled((vertex.x - centre.x) * size.x, (vertex.y - centre.y) * size.y, (vertex.z - centre.z) * size.z);
            const Vector3f local = ApplyCellSwizzle(tilemap->GetCellSwizzle(), scaled);
            path.push_back(Vector2f(local.x, local.y));
        }
        paths.push_back(path);
    }
    else
        return false;
    // The tile matrix acts around the anchor, and the cell position is added last. With a cell at
    // (2, 3), an anchor offset of (0.5, 0.5) and an identity matrix, the point (-0.5, -0.5) lands
    // on (2, 3).
    const Vector3f cellPosition = tilemap->CellToLocal(cell) + tilemap->CellToLocalInterpolated(tilemap->GetTileAnchor());
    for (size_t i = first; i < paths.size(); ++i)
        for (Vector2f& point : paths[i])
        {
            const Vector3f placed = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
            point = Vector2f(placed.x + cellPosition.x, placed.y + cellPosition.y);
        }
    return paths.size() > first;
}

// Replays the records in order. When this collider owns its fixtures, either kind first removes
// what the cell has, and kind 0 then builds it anew. Without a tilemap, an active object or a
// body, the records are dropped.
void TilemapCollider2D::ApplyPendingChanges()
{
    GameObject* gameObject = GetGameObject();
    if (m_PendingChanges.empty() || gameObject == nullptr || !gameObject->IsActive() || GetTilemap() == nullptr)
    {
        m_PendingChanges.clear();
        return;
    }
    if (FeedsComposite())
    {
        std::vector<TilemapTileChange> changes;
        changes.swap(m_PendingChanges);
        ApplyChangesToComposite(changes);
        return;
    }
    Matrix4x4f colliderToBody;
    if (FindBodyAndMatrix(nullptr, colliderToBody) == nullptr)
    {
        m_PendingChanges.clear();
        return;
    }
    std::vector<TilemapTileChange> changes;
    // Swapping empties the member before fixtures are touched, so the loop does not walk a list
    // that could grow underneath it.
    changes.swap(m_PendingChanges);
    for (const TilemapTileChange& change : changes)
    {
        const auto existing = m_CellShapes.find(change.position);
        if (existing != m_CellShapes.end())
        {
            // Copied by value, since the entry is erased below. Removing fixtures closes the gap,
            // so later ranges move down: with A at 0..1, B at 2..4 and C at 5..5, removing B takes
            // 3 off C and leaves it at 2..2.
            const auto [first, last] = existing->second;
            const int32_t removed = last - first + 1;
            for (auto& [cell, range] : m_CellShapes)
                if (range.first > last)
                {
                    range.first -= removed;
                    range.second -= removed;
                }
            RemoveFixtures(first, last, false);
            m_CellShapes.erase(existing);
        }
        if (change.kind != 0)
            continue;
        FloatPaths2D paths;
        if (!BuildCellPaths(paths, change.position, change.sprite, change.matrix, change.colliderType))
            continue;
        ColliderShapeList2D shapes;
        if (!DecomposePolygonPaths(shapes, paths, colliderToBody, m_Offset, kPointMergeDistance))
            continue;
        // The range comes from the real fixture count and not from the number of shapes, so it
        // covers just what was created. With 3 fixtures before and 5 after, the cell gets 3..4; if
        // none were added it gets no entry.
        const int32_t before = static_cast<int32_t>(GetFixtures().size());
        AddFixtures(shapes, false);
        const int32_t after = static_cast<int32_t>(GetFixtures().size());
        if (after > before)
            m_CellShapes[change.position] = {before, after - 1};
    }
    // Done once after the whole batch, as the mass depends on the final set of fixtures.
    if (Rigidbody2D* rigidbody = GetAttachedRigidbody(true))
        rigidbody->RecomputeMassData();
}

// Builds from the tile as it is stored now, where ApplyPendingChanges uses recorded states. Tiles
// flagged as animation frames are skipped. A bad sprite index becomes 0, which fails only for type
// 1, since type 2 needs no sprite. The tilemap must exist.
bool TilemapCollider2D::BuildStoredCellPaths(FloatPaths2D& paths, const Vector3Int& position, const Tile& tile)
{
    const Tilemap* tilemap = GetTilemap();
    if ((tile.m_TileFlags & kTileFlagAnimationFrame) != 0 || tile.m_TileMatrixIndex >= tilemap->GetTileMatrixArray().size())
        return false;
    const Tilemap::ObjectArray& sprites = tilemap->GetTileSpriteArray();
    const int32_t sprite = tile.m_TileSpriteIndex < sprites.size() ? sprites[tile.m_TileSpriteIndex].m_Data.GetInstanceID() : 0;
    return BuildCellPaths(paths, position, sprite, tilemap->GetTileMatrixArray()[tile.m_TileMatrixIndex].m_Data, tile.m_ColliderType);
}

void TilemapCollider2D::ApplyChangesToComposite(const std::vector<TilemapTileChange>& changes)
{
    CompositeCollider2D* composite = GetComposite();
    Matrix4x4f colliderToBody;
    if (composite == nullptr || FindBodyAndMatrix(nullptr, colliderToBody) == nullptr)
        return;
    // Starts from the outlines the composite already holds for this collider, or from nothing if
    // it has no entry, so only changed cells need clipping.
    IntegerPaths2D current;
    for (const CompositeSubCollider2D& entry : composite->m_ColliderPaths)
        if (entry.m_Collider.GetInstanceID() == GetInstanceID())
            current = entry.m_ColliderPaths;
    // Collider-space boxes of the erased outlines.
    std::vector<PathBounds2D> removed;
    // Order matters: replacing a tile first cuts the old outline and then unites the new one. The
    // other way round, the cut would take away part of the new tile.
    for (const TilemapTileChange& change : changes)
    {
        FloatPaths2D paths;
        if (!BuildCellPaths(paths, change.position, change.sprite, change.matrix, change.colliderType))
            continue;
        const IntegerPaths2D cellPaths = ToIntegerCellPaths(paths, colliderToBody, m_Offset);
        current = CombinePaths(current, cellPaths, change.kind == 0 ? PathCombination::kUnion : PathCombination::kDifference);
        if (change.kind != 0)
            removed.push_back(BoundsOf(paths));
    }
    // Cutting an erased outline also cuts what painted neighbours share with it: the
    // cells still painted that reach into an erased box are united again.
    if (!removed.empty())
    {
        FloatPaths2D restored;
        // This walks every stored tile, so it runs only after an erase. Both boxes are measured in
        // collider space before the offset, which makes them comparable.
        for (const auto& [position, tile] : GetTilemap()->GetTiles())
        {
            FloatPaths2D paths;
            if (!BuildStoredCellPaths(paths, position, tile))
                continue;
            const PathBounds2D bounds = BoundsOf(paths);
            if (std::any_of(removed.begin(), removed.end(), [&](const PathBounds2D& box) { return Overlap(box, bounds); }))
                restored.insert(restored.end(), paths.begin(), paths.end());
        }
        if (!restored.empty())
            current = CombinePaths(current, ToIntegerCellPaths(restored, colliderToBody, m_Offset), PathCombination::kUnion);
    }
    composite->AddColliderPaths(*this, current);
}

bool TilemapCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    m_CellShapes.clear();
    const Tilemap* tilemap = GetTilemap();
    if (!IsActiveInHierarchy() || tilemap == nullptr)
        return false;
    const Tilemap::TileMap cells = tilemap->GetTiles();
    // A collider that feeds a composite is patched through its outlines, so fixture ranges would
    // have no use there.
    const bool recordRanges = !FeedsComposite();
    for (const auto& [position, tile] : cells)
    {
        FloatPaths2D paths;
        if (!BuildStoredCellPaths(paths, position, tile))
            continue;
        // Ranges are positions in the shape list, so fixtures must be created in that same order.
        // A first cell with 2 shapes gets 0..1, and a second with 3 gets 2..4.
        const int32_t before = static_cast<int32_t>(shapes.size());
        if (DecomposePolygonPaths(shapes, paths, colliderToBody, m_Offset, kPointMergeDistance) && recordRanges)
            m_CellShapes[position] = {before, static_cast<int32_t>(shapes.size()) - 1};
    }
    return !shapes.empty();
}

// Collects the outlines of all cells first, then converts and unites them in one pass. Cells that
// fail add nothing, so their result can be ignored. Returns false when no outline is left.
bool TilemapCollider2D::GenerateCompositePaths(IntegerPaths2D& paths, const Matrix4x4f& colliderToBody)
{
    paths.clear();
    const Tilemap* tilemap = GetTilemap();
    if (!IsActiveInHierarchy() || tilemap == nullptr)
        return false;
    FloatPaths2D all;
    for (const auto& [position, tile] : tilemap->GetTiles())
        BuildStoredCellPaths(all, position, tile);
    if (all.empty())
        return false;
    paths = UnitePaths(ToIntegerCellPaths(all, colliderToBody, m_Offset));
    return !paths.empty();
}

// Hands over the class initializer along with the type, which is how the message handlers above
// get installed.
void RegisterTilemapCollider2DClass()
{
    RegisterObjectClass({&TilemapCollider2D::s_Type, Collider2D::GetTypeStatic(), "TilemapCollider2D", "", "Tilemap", 19719996, sizeof(TilemapCollider2D),
                         &ProduceObjectOfType<TilemapCollider2D>, &InitializeTilemapCollider2DClass});
}
