/*
 * Holds the painted cells of one tilemap, finds the grid they are laid out on and answers layout
 * questions from that grid. The grid is looked up on loading, when a grid's dimensions message
 * arrives and when the transform gets another parent; layout getters then forward to it or give a
 * fixed answer when there is none. Cells refer to shared arrays by index, and may own an
 * instantiated object through its ID. Jobs may read the tiles while they run, so their fences are
 * collected and waited for before the tiles are cleared or the tilemap is destroyed. Changes are
 * announced to components on the same game object.
 */
#include "Modules/Tilemap/Tilemap.h"

#include <algorithm>

#include "Modules/Grid/GridMessages.h"
#include "Modules/Tilemap/TileAssetCalls.h"
#include "Modules/Tilemap/TilemapMessages.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

TypeRecord Tilemap::s_Type;
// -1 means not registered. Both the class set-up and SetParentHierarchyInterest test for it.
TransformHierarchyChangeSystemHandle Tilemap::kSystemParentHierarchy = -1;

namespace
{
// Column n holds the direction that axis n is turned to. With the second preset below, y goes to
// (0, 0, 1) and z to (0, -1, 0), so the point (1, 2, 3) becomes (1, -3, 2).
Matrix4x4f MatrixFromAxes(const Vector3f& xTo, const Vector3f& yTo, const Vector3f& zTo)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    const Vector3f axes[3] = {xTo, yTo, zTo};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            matrix.Get(row, column) = axes[column][row];
    return matrix;
}

// The six preset orientations: where each maps the tile's x, y and z axes.
const Matrix4x4f kTileOrientationMatrices[6] = {
    MatrixFromAxes(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)),
    MatrixFromAxes(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)),
    MatrixFromAxes(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)),
    MatrixFromAxes(Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)),
    MatrixFromAxes(Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)),
    MatrixFromAxes(Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0)),
};

// The search includes the starting transform itself. It returns the nearest grid even if that one
// is disabled; FindParentGrid does the filtering.
Grid* FirstGridOnOrAbove(Transform* transform)
{
    for (; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObject();
        if (Grid* grid = gameObject != nullptr ? gameObject->QueryComponent<Grid>() : nullptr)
            return grid;
    }
    return nullptr;
}

void OnTilemapGridDimensionsChanged(Object* receiver, int32_t, const void*)
{
    // The handler is registered for the Tilemap type, which is what makes this unchecked cast
    // valid.
    static_cast<Tilemap*>(receiver)->RefreshParentGrid();
}

// A tilemap whose transform moved to another parent looks its grid up again.
void OnTilemapParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = accesses[i];
        // An entry without a hierarchy has no transform to look up, so it is skipped and the rest
        // of the batch still runs.
        if (access.hierarchy == nullptr)
            continue;
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        if (Tilemap* tilemap = gameObject != nullptr ? gameObject->QueryComponent<Tilemap>() : nullptr)
            tilemap->RefreshParentGrid();
    }
}

// The tile asset calls keep script objects that must not outlive the script domain.
void ForgetTileScriptState()
{
    if (TileAssetCalls* calls = GetTileAssetCalls())
        calls->ForgetScriptState();
}

void InitializeTilemapClass()
{
    GetMessageDispatchTable().RegisterHandler(Tilemap::GetTypeStatic(), GetGridDimensionsChangedMessage(), &OnTilemapGridDimensionsChanged, nullptr);
    // The -1 test keeps the system from being registered twice. Clean-up sets the handle back to
    // -1, so a later set-up can register again.
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && Tilemap::kSystemParentHierarchy == -1)
        Tilemap::kSystemParentHierarchy = hierarchy->RegisterSystem("Tilemap::kSystemParentHierarchy", kHierarchyChangeParent, &OnTilemapParentHierarchyChanged);
    GetGlobalCallbacks().beforeDomainUnload.Register(&ForgetTileScriptState);
}

void CleanupTilemapClass()
{
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&ForgetTileScriptState);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && Tilemap::kSystemParentHierarchy != -1)
        hierarchy->UnregisterSystem(Tilemap::kSystemParentHierarchy);
    Tilemap::kSystemParentHierarchy = -1;
}

void WarnNoGrid(const char* message, int32_t instanceID)
{
    WarningStringObject(message, instanceID);
}
} // namespace

Tilemap::Tilemap(MemLabelId label, int creationMode) : GridLayout(label, creationMode), m_TileOrientationMatrix(Matrix4x4f::identity), m_UpdateNode(this) {}

Tilemap::~Tilemap()
{
    // Jobs may still be reading the tile containers, which are freed as soon as this body ends.
    SyncPendingReaders();
}

// Called for a job that reads this tilemap. It is const because reading does not change the tiles;
// only the list of fences grows.
void Tilemap::AddPendingReader(const JobFence& fence) const
{
    if (fence.IsEmpty())
        return;
    // Finished builds are dropped now and then, so that a map nobody writes keeps few.
    if (m_PendingReaders.size() >= 64)
        m_PendingReaders.erase(std::remove_if(m_PendingReaders.begin(), m_PendingReaders.end(), [](const JobFence& pending) { return IsFenceDone(pending); }),
                               m_PendingReaders.end());
    m_PendingReaders.push_back(fence);
}

// Code that changes the tile containers must call this first, as ClearAllTiles does. It blocks
// until every recorded job is done.
void Tilemap::SyncPendingReaders() const
{
    for (JobFence& fence : m_PendingReaders)
        fence.Sync();
    m_PendingReaders.clear();
}

void Tilemap::ResetToDefaults()
{
    GridLayout::ResetToDefaults();
    m_StartUpPending = false;
    m_RuntimeSprites.clear();
    m_RuntimeSprites.shrink_to_fit();
    m_Regions.clear();
    m_Regions.shrink_to_fit();
}

void Tilemap::Reset()
{
    GridLayout::Reset();
    m_AnimationFrameRate = 1.0f;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_TileAnchor = Vector3f(0.5f, 0.5f, 0.0f);
    m_TileOrientation = 0;
    m_TileOrientationMatrix = Matrix4x4f::identity;
    ClearAllTiles();
}

void Tilemap::OnLoaded(int loadMode)
{
    GridLayout::OnLoaded(loadMode);
    // The mode bits act separately. Mode 0x1 looks up the grid and asks for start-up but sends no
    // message, 0x8 only looks up the grid, and 0x11 does all three.
    if ((loadMode & (0x1 | 0x4 | 0x8)) != 0 && GetGameObject() != nullptr)
        m_ParentGrid = FindParentGrid();
    if ((loadMode & (0x1 | 0x4)) != 0)
    {
        m_StartUpPending = true;
        if (IsPlayModeActive())
        {
            m_RuntimeSprites.clear();
            const double now = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetCurTime() : 0.0;
            // Animations restart from their own offset. Frame -1 matches no real frame, so the
            // first one cannot be mistaken for being shown already.
            for (auto& [position, animation] : m_AnimatedTiles)
            {
                animation.m_LastUpdateTime = now;
                animation.m_AnimationTime = animation.m_AnimationTimeOffset;
                animation.m_CurrentFrame = -1;
            }
        }
    }
    if (loadMode == 0 || (loadMode & 0x10) != 0)
        SendTilemapChanged(kTilemapChangedLoaded);
}

void Tilemap::RegisterWithManager()
{
    // Leaving the list first makes a repeated registration harmless: the node ends up in it once.
    m_UpdateNode.RemoveFromList();
    GetBehaviourManager().AddBehaviour(m_UpdateNode, kEngineBehaviourExecutionOrder);
    SetParentHierarchyInterest(true);
}

void Tilemap::UnregisterFromManager()
{
    m_UpdateNode.RemoveFromList();
    SetParentHierarchyInterest(false);
}

// Parent changes are reported only for transforms marked here, so registering and unregistering
// must both pass through it. With no game object, transform or dispatch there is nothing to mark
// and the call does nothing.
void Tilemap::SetParentHierarchyInterest(bool interested)
{
    TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (hierarchy == nullptr || kSystemParentHierarchy == -1 || transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy != nullptr)
        hierarchy->SetSystemInterested(*access.hierarchy, access.index, kSystemParentHierarchy, interested);
}

// Takes the nearest grid that is both enabled and registered. If a tilemap sits under a disabled
// grid A, which sits under an enabled grid B, the result is B.
Grid* Tilemap::FindParentGrid() const
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    for (Grid* grid = FirstGridOnOrAbove(transform); grid != nullptr;)
    {
        if (grid->GetEnabled() && grid->IsRegistered())
            return grid;
        Transform* gridTransform = grid->GetGameObject()->QueryComponent<Transform>();
        // Continues from the parent of the grid just rejected. Starting at that grid's own
        // transform would find it again and never end.
        grid = FirstGridOnOrAbove(gridTransform != nullptr ? gridTransform->GetParent() : nullptr);
    }
    return nullptr;
}

void Tilemap::RefreshParentGrid()
{
    m_ParentGrid = FindParentGrid();
    // Sent even if the same grid was found, because a change of that grid's dimensions also
    // arrives here and moves the cells.
    SendTilemapChanged(kTilemapChangedGrid);
}

void Tilemap::SendTilemapChanged(int32_t mask)
{
    if (GameObject* gameObject = GetGameObject())
        gameObject->SendMessageToComponents(GetTilemapChangedMessage(), &mask);
}

// Layout forwarding.

Vector3f Tilemap::GetCellSize() const
{
    const Grid* grid = GetParentGrid();
    // Without a grid a cell counts as one unit in each direction, while CellToLocal and
    // LocalToCell answer zero for any input.
    return grid != nullptr ? grid->GetCellSize() : Vector3f(1.0f, 1.0f, 1.0f);
}

Vector3f Tilemap::GetCellGap() const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->GetCellGap() : Vector3f(0.0f, 0.0f, 0.0f);
}

int32_t Tilemap::GetCellLayout() const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->GetCellLayout() : 0;
}

int32_t Tilemap::GetCellSwizzle() const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->GetCellSwizzle() : 0;
}

Vector3f Tilemap::CellToLocal(const Vector3Int& cell) const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->CellToLocal(cell) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3Int Tilemap::LocalToCell(const Vector3f& local) const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->LocalToCell(local) : Vector3Int(0, 0, 0);
}

Vector3f Tilemap::CellToLocalInterpolated(const Vector3f& cell) const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->CellToLocalInterpolated(cell) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Tilemap::LocalToCellInterpolated(const Vector3f& local) const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->LocalToCellInterpolated(local) : Vector3f(0.0f, 0.0f, 0.0f);
}

AABB Tilemap::GetBoundsLocal(const Vector3Int& cell) const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->GetBoundsLocal(cell) : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

AABB Tilemap::GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->GetBoundsLocal(origin, size) : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

int Tilemap::GetLayoutCellVertexCount() const
{
    const Grid* grid = GetParentGrid();
    // A count of 0 goes with the null pointer that GetLayoutCellVertices gives in the same case,
    // so a loop over the count never reads through it.
    return grid != nullptr ? grid->GetLayoutCellVertexCount() : 0;
}

const float* Tilemap::GetLayoutCellVertices() const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->GetLayoutCellVertices() : nullptr;
}

Vector3f Tilemap::GetLayoutCellCenter() const
{
    const Grid* grid = GetParentGrid();
    return grid != nullptr ? grid->GetLayoutCellCenter() : Vector3f(0.0f, 0.0f, 0.0f);
}

// Like the other layout setters, this changes the grid itself and so affects everything laid out
// on that grid. With no grid the value is dropped with a warning.
void Tilemap::SetCellSize(const Vector3f& size)
{
    if (Grid* grid = GetParentGrid())
        grid->SetCellSize(size);
    else
        WarnNoGrid("SetCellSize failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
}

void Tilemap::SetCellGap(const Vector3f& gap)
{
    if (Grid* grid = GetParentGrid())
        grid->SetCellGap(gap);
    else
        WarnNoGrid("SetCellGap failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
}

void Tilemap::SetCellLayout(int32_t layout)
{
    if (Grid* grid = GetParentGrid())
        grid->SetCellLayout(layout);
    else
        WarnNoGrid("SetCellLayout failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
}

void Tilemap::SetCellSwizzle(int32_t swizzle)
{
    if (Grid* grid = GetParentGrid())
        grid->SetCellSwizzle(swizzle);
    else
        WarnNoGrid("SetCellSwizzle failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
}

Matrix4x4f Tilemap::GetTileOrientationMatrix() const
{
    // Orientations 0 to 5 use the fixed table and ignore the stored matrix. Any other value, such
    // as 6, uses m_TileOrientationMatrix.
    if (m_TileOrientation >= 0 && m_TileOrientation < 6)
        return kTileOrientationMatrices[m_TileOrientation];
    return m_TileOrientationMatrix;
}

int32_t Tilemap::GetTileAsset(const Vector3Int& position) const
{
    const auto found = m_Tiles.find(position);
    // An index beyond the array is answered like an unpainted cell, with 0.
    if (found == m_Tiles.end() || found->second.m_TileIndex >= m_TileAssetArray.size())
        return 0;
    return m_TileAssetArray[found->second.m_TileIndex].m_Data.GetInstanceID();
}

// The object may already have been destroyed elsewhere, in which case the ID finds nothing. The ID
// is cleared either way, so a second call does nothing.
void Tilemap::DestroyTileInstance(Tile& tile)
{
    if (tile.m_RuntimeInstanceID != 0)
        if (Object* instance = Object::IDToPointer(tile.m_RuntimeInstanceID))
            DestroyObjectImmediate(instance);
    tile.m_RuntimeInstanceID = 0;
}

void Tilemap::ClearAllTiles()
{
    // Must come before any change below, since running jobs may still read these containers.
    SyncPendingReaders();
    m_Origin = Vector3Int(0, 0, 0);
    m_Size = Vector3Int(0, 0, 1);
    // The instantiated objects go first: their IDs are stored in the tiles, and once m_Tiles is
    // cleared they could no longer be found from here.
    for (auto& [position, tile] : m_Tiles)
        DestroyTileInstance(tile);
    m_Tiles.clear();
    m_AnimatedTiles.clear();
    // Swapping with an empty temporary also releases the memory, which clear() would keep as spare
    // capacity.
    ObjectArray().swap(m_TileAssetArray);
    ObjectArray().swap(m_TileSpriteArray);
    MatrixArray().swap(m_TileMatrixArray);
    ColorArray().swap(m_TileColorArray);
    std::vector<RuntimeSprite>().swap(m_RuntimeSprites);
    std::vector<CellRegion>().swap(m_Regions);
    // Sent last, so that a component reacting to it sees the emptied map.
    SendTilemapChanged(kTilemapChangedAll);
}

void RegisterTilemapClass()
{
    RegisterObjectClass({&Tilemap::s_Type, GridLayout::GetTypeStatic(), "Tilemap", "", "Tilemap", 1839735485, sizeof(Tilemap), &ProduceObjectOfType<Tilemap>,
                         &InitializeTilemapClass, nullptr, &CleanupTilemapClass});
}
