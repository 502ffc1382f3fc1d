// The cell operations of the tilemap: applying and clearing tile data, the shared value
// arrays' reference counts, animation data and the animation step.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Modules/Tilemap/TileAssetCalls.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// Borrowed, and null until SetTileAssetCalls installs an object. Nothing here deletes it, so
// whoever installs it must keep it alive until it is replaced. Users of the pointer check it for
// null first.
TileAssetCalls* s_TileAssetCalls = nullptr;

bool MatricesMatch(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The negated comparison also fails for NaN, so a matrix with a NaN element matches nothing,
    // not even itself, and gets an element of its own.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= 1e-5f))
            return false;
    return true;
}

bool ColorsEqual(const ColorRGBAf& a, const ColorRGBAf& b)
{
    // Exact, unlike the matrix test: colors that differ in the last bit take separate elements.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool ObjectExists(int32_t instanceID)
{
    // An ID whose object is gone counts as no object, so tiles do not take references to missing
    // sprites.
    return instanceID != 0 && PPtr<Object>::Dereference(instanceID) != nullptr;
}

// The first element equal to the value takes one more reference (and the value again);
// else the last free element seen, else a new one.
template<typename Element, typename Value, typename Equal>
uint32_t AddReference(std::vector<Element>& array, const Value& value, Equal equal)
{
    // The array size stands for "no free element found"; if it is still there after the loop, the
    // array grows by one.
    size_t freeSlot = array.size();
    for (size_t i = 0; i < array.size(); ++i)
    {
        // Equality is tested before the count, so a freed element that still holds the value is
        // revived, its count going from 0 to 1.
        if (equal(array[i].m_Data, value))
        {
            // Equal can mean nearly equal for matrices. The newest value then replaces the stored
            // one for all tiles that share the element.
            array[i].m_Data = value;
            ++array[i].m_RefCount;
            return static_cast<uint32_t>(i);
        }
        // With counts 1, 0, 2, 0 and a value not yet present, the new value goes into element 3.
        if (array[i].m_RefCount == 0)
            freeSlot = i;
    }
    if (freeSlot == array.size())
        array.push_back(Element{});
    array[freeSlot].m_Data = value;
    array[freeSlot].m_RefCount = 1;
    return static_cast<uint32_t>(freeSlot);
}

// Whether the release freed the element.
template<typename Element>
bool ReleaseReference(std::vector<Element>& array, uint32_t index)
{
    // A tile without a value passes kTileIndexNone, which lies past the end and is ignored. The
    // check for zero keeps a count from being taken below it.
    if (index >= array.size() || array[index].m_RefCount == 0)
        return false;
    return --array[index].m_RefCount == 0;
}

uint32_t FrameOf(double frames)
{
    // Written so that NaN gives 0 as well as negative values do. Both limits matter because
    // converting a double outside the target's range is undefined. Within it the fraction is
    // dropped, so 2.9 is frame 2.
    if (!(frames > 0.0))
        return 0;
    if (frames >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frames);
}
} // namespace

void SetTileAssetCalls(TileAssetCalls* calls)
{
    s_TileAssetCalls = calls;
}

TileAssetCalls* GetTileAssetCalls()
{
    return s_TileAssetCalls;
}

void Tilemap::SendTileChange(const EngineMessage& message, const Vector3Int& position, uint32_t mask)
{
    // The payload lives on the stack: a receiver that needs it after its handler returns must copy
    // it. A tilemap without a game object sends nothing.
    TilemapTileChangeInfo info{position, mask};
    if (GameObject* gameObject = GetGameObject())
        gameObject->SendMessageToComponents(message, &info);
}

uint32_t Tilemap::AddObjectRef(ObjectArray& array, int32_t instanceID)
{
    return AddReference(array, PPtr<Object>(instanceID), [](const PPtr<Object>& a, const PPtr<Object>& b) { return a == b; });
}

uint32_t Tilemap::AddMatrixRef(const Matrix4x4f& matrix)
{
    return AddReference(m_TileMatrixArray, matrix, &MatricesMatch);
}

uint32_t Tilemap::AddColorRef(const ColorRGBAf& color)
{
    return AddReference(m_TileColorArray, color, &ColorsEqual);
}

uint32_t Tilemap::AddRuntimeSpriteRef(int32_t instanceID)
{
    size_t freeSlot = m_RuntimeSprites.size();
    for (size_t i = 0; i < m_RuntimeSprites.size(); ++i)
    {
        // Freed entries have the ID 0 and the caller passes only IDs of existing objects, so a
        // match is an entry in use.
        if (m_RuntimeSprites[i].spriteInstanceID == instanceID)
        {
            ++m_RuntimeSprites[i].refCount;
            return static_cast<uint32_t>(i);
        }
        if (m_RuntimeSprites[i].refCount == 0)
            freeSlot = i;
    }
    if (freeSlot == m_RuntimeSprites.size())
        m_RuntimeSprites.push_back(RuntimeSprite{});
    m_RuntimeSprites[freeSlot] = RuntimeSprite{1, instanceID};
    return static_cast<uint32_t>(freeSlot);
}

void Tilemap::ReleaseSprite(uint32_t index)
{
    // The last release empties the element but leaves it in the array, because tiles refer to
    // elements by index and removing one would shift the others.
    if (ReleaseReference(m_TileSpriteArray, index))
        m_TileSpriteArray[index].m_Data = PPtr<Object>();
}

void Tilemap::ReleaseMatrix(uint32_t index)
{
    if (ReleaseReference(m_TileMatrixArray, index))
        std::fill(std::begin(m_TileMatrixArray[index].m_Data.m_Data), std::end(m_TileMatrixArray[index].m_Data.m_Data), 0.0f);
}

void Tilemap::ReleaseColor(uint32_t index)
{
    // The freed color keeps its value; AddReference can find it there and revive it.
    ReleaseReference(m_TileColorArray, index);
}

void Tilemap::ReleaseRuntimeSprite(uint32_t index)
{
    if (index >= m_RuntimeSprites.size() || m_RuntimeSprites[index].refCount == 0)
        return;
    if (--m_RuntimeSprites[index].refCount == 0)
        m_RuntimeSprites[index].spriteInstanceID = 0;
}

int32_t Tilemap::GetTileSprite(const Tile& tile) const
{
    // An animated frame comes from the run-time list while the tile's own sprite index stays as it
    // was, so dropping the flag brings the tile's sprite back. An index outside its list gives 0,
    // no sprite.
    if ((tile.m_TileFlags & kTileFlagAnimationFrame) != 0)
        return tile.m_RuntimeFrameIndex < m_RuntimeSprites.size() ? m_RuntimeSprites[tile.m_RuntimeFrameIndex].spriteInstanceID : 0;
    return tile.m_TileSpriteIndex < m_TileSpriteArray.size() ? m_TileSpriteArray[tile.m_TileSpriteIndex].m_Data.GetInstanceID() : 0;
}

Matrix4x4f Tilemap::GetTileMatrix(const Tile& tile) const
{
    // A tile with no matrix yet is drawn with identity, as one with no color is with white.
    return tile.m_TileMatrixIndex < m_TileMatrixArray.size() ? m_TileMatrixArray[tile.m_TileMatrixIndex].m_Data : Matrix4x4f::identity;
}

ColorRGBAf Tilemap::GetTileColor(const Tile& tile) const
{
    return tile.m_TileColorIndex < m_TileColorArray.size() ? m_TileColorArray[tile.m_TileColorIndex].m_Data : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void Tilemap::ApplyTileData(const Vector3Int& position, const TileData& data)
{
    // Jobs building chunk meshes may still be reading the tiles, so they have to finish before
    // anything is changed.
    SyncPendingReaders();
    const auto found = m_Tiles.find(position);
    if (found == m_Tiles.end())
        return;
    Tile& tile = found->second;
    // One unset index is enough. A tile whose sprite does not exist therefore counts as new on the
    // next call too, and takes transform and color from the data whatever the flags say.
    const bool isNew = tile.m_TileSpriteIndex == kTileIndexNone || tile.m_TileMatrixIndex == kTileIndexNone || tile.m_TileColorIndex == kTileIndexNone;
    if (!isNew)
    {
        SendTileChange(GetTilemapTilePreChangeMessage(), position, kTileChangeTileData);
        if (tile.m_RuntimeInstanceID != data.gameObject)
            DestroyTileInstance(tile);
    }
    // Releasing before adding lets the element just freed serve the new value, so swapping a
    // sprite that only this tile uses does not grow the array.
    ReleaseSprite(tile.m_TileSpriteIndex);
    tile.m_TileSpriteIndex = ObjectExists(data.sprite) ? AddObjectRef(m_TileSpriteArray, data.sprite) : kTileIndexNone;
    // A tile that already has its values keeps its own transform, and likewise its color, unless
    // the asset's flag claims it.
    if (isNew || (data.flags & kTileFlagTransformFromAsset) != 0)
    {
        ReleaseMatrix(tile.m_TileMatrixIndex);
        tile.m_TileMatrixIndex = AddMatrixRef(data.transform);
    }
    if (isNew || (data.flags & kTileFlagColorFromAsset) != 0)
    {
        ReleaseColor(tile.m_TileColorIndex);
        tile.m_TileColorIndex = AddColorRef(data.color);
    }
    tile.m_ObjectToInstantiate = PPtr<GameObject>(data.gameObject);
    tile.m_TileFlags = data.flags & ~kTileFlagAnimationFrame;
    tile.m_ColliderType = data.colliderType;
    // While the start-up is pending, Update will start every tile, so starting this one here would
    // do it twice.
    if (!m_StartUpPending)
        InstantiateAndStartUpTile(position, tile);
    // Sent last, so that receivers see the finished tile.
    SendTileChange(GetTilemapTileChangedMessage(), position, kTileChangeTileData);
}

void Tilemap::ClearTileData(const Vector3Int& position)
{
    SyncPendingReaders();
    const auto found = m_Tiles.find(position);
    if (found == m_Tiles.end())
        return;
    Tile& tile = found->second;
    // Sent before the releases, while receivers can still read the old sprite, matrix and color.
    SendTileChange(GetTilemapTilePreChangeMessage(), position, kTileChangeTileData);
    ReleaseSprite(tile.m_TileSpriteIndex);
    ReleaseMatrix(tile.m_TileMatrixIndex);
    ReleaseColor(tile.m_TileColorIndex);
    // The unset indexes keep a second clear from releasing the same references again, and make the
    // next ApplyTileData treat the tile as new. The cell itself stays in the map.
    tile.m_TileSpriteIndex = kTileIndexNone;
    tile.m_TileMatrixIndex = kTileIndexNone;
    tile.m_TileColorIndex = kTileIndexNone;
    DestroyTileInstance(tile);
    tile.m_TileFlags = 0;
    tile.m_ColliderType = 0;
    SendTileChange(GetTilemapTileChangedMessage(), position, kTileChangeTileData);
}

void Tilemap::SetTileAnimationData(const Vector3Int& position, const std::vector<PPtr<Object>>& frames, float speed, float timeOffset)
{
    SyncPendingReaders();
    SendTileChange(GetTilemapTilePreChangeMessage(), position, kTileChangeAnimation);
    if (frames.empty())
    {
        m_AnimatedTiles.erase(position);
        return;
    }
    TileAnimationData& animation = m_AnimatedTiles[position];
    animation.m_AnimatedSprites = frames;
    animation.m_AnimationSpeed = speed;
    animation.m_AnimationTimeOffset = timeOffset;
    // With the last update at 0, the first step adds the whole current time. Animations of equal
    // speed and offset therefore run in step whenever they were set: at time 10, with speed 1 and
    // offset 0, the animation time becomes 10.
    animation.m_LastUpdateTime = 0.0;
    animation.m_AnimationTime = timeOffset;
    // No frame number equals -1, so the first step always sets a sprite.
    animation.m_CurrentFrame = -1;
    SendTileChange(GetTilemapTileChangedMessage(), position, kTileChangeAnimation);
}

void Tilemap::SetAnimationFrameSprite(const Vector3Int& position, int32_t sprite)
{
    SyncPendingReaders();
    const auto found = m_Tiles.find(position);
    if (found == m_Tiles.end())
        return;
    Tile& tile = found->second;
    SendTileChange(GetTilemapTilePreChangeMessage(), position, kTileChangeAnimation);
    // The reference to the previous frame is given up before the next is taken, so a tile in
    // animation holds one run-time sprite at most.
    if ((tile.m_TileFlags & kTileFlagAnimationFrame) != 0)
        ReleaseRuntimeSprite(tile.m_RuntimeFrameIndex);
    tile.m_TileFlags |= kTileFlagAnimationFrame;
    // A frame whose sprite is missing still sets the flag, and GetTileSprite then answers 0: the
    // cell is empty for that frame and does not fall back to the tile's own sprite.
    tile.m_RuntimeFrameIndex = ObjectExists(sprite) ? AddRuntimeSpriteRef(sprite) : kTileIndexNone;
    SendTileChange(GetTilemapTileChangedMessage(), position, kTileChangeAnimation);
}

void Tilemap::RefreshTile(const Vector3Int& position)
{
    const auto found = m_Tiles.find(position);
    if (found != m_Tiles.end())
    {
        const int32_t assetID = GetTileAsset(position);
        if (Object* asset = assetID != 0 ? PPtr<Object>::Dereference(assetID) : nullptr)
            if (RefreshTileFromAsset(position, *asset))
                return;
    }
    // Reached when the cell has no tile, when its asset is unset or gone, or when the asset gives
    // no data. The empty frame list then removes any animation left at the position.
    ClearTileData(position);
    SetTileAnimationData(position, std::vector<PPtr<Object>>(), 0.0f, 0.0f);
}

bool Tilemap::RefreshTileFromAsset(const Vector3Int& position, Object& asset)
{
    TileAssetCalls* calls = GetTileAssetCalls();
    TileData data;
    if (calls == nullptr || !calls->GetTileData(asset, position, *this, data))
    {
        // Without tile data an old animation must not go on running; the caller clears the rest of
        // the cell.
        m_AnimatedTiles.erase(position);
        return false;
    }
    // The tile data comes first and the animation after it. An asset that answers with no
    // animation loses the one it had before.
    ApplyTileData(position, data);
    TileAnimationAnswer answer;
    if (calls->GetTileAnimationData(asset, position, *this, answer))
        SetTileAnimationData(position, answer.frames, answer.speed, answer.timeOffset);
    else
        m_AnimatedTiles.erase(position);
    return true;
}

void Tilemap::InstantiateAndStartUpTile(const Vector3Int& position, Tile& tile)
{
    // The old copy goes before the new one is made, so a tile does not end up with two. StartUp is
    // called even when there is no object to copy, with a null instance.
    DestroyTileInstance(tile);
    GameObject* instance = InstantiateTileObject(position, tile);
    TileAssetCalls* calls = GetTileAssetCalls();
    const int32_t assetID = GetTileAsset(position);
    Object* asset = assetID != 0 ? PPtr<Object>::Dereference(assetID) : nullptr;
    if (calls != nullptr && asset != nullptr)
        calls->StartUp(*asset, position, *this, instance);
}

GameObject* Tilemap::InstantiateTileObject(const Vector3Int& position, Tile& tile)
{
    // Hidden, unsaved tilemaps (previews) get no copies in the scene.
    constexpr uint32_t kHiddenAndUnsaved = 0x3D;
    GameObject* owner = GetGameObject();
    // Every bit of the mask has to be set; an owner with only some of them still gets its copies.
    if (owner != nullptr && (owner->GetHideFlags() & kHiddenAndUnsaved) == kHiddenAndUnsaved)
        return nullptr;
    Object* source = tile.m_ObjectToInstantiate.GetInstanceID() != 0 ? Object::IDToPointer(tile.m_ObjectToInstantiate.GetInstanceID()) : nullptr;
    if (source == nullptr)
        return nullptr;
    Object* copy = InstantiateObject(*source, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity());
    GameObject* instance = copy != nullptr && copy->Is<GameObject>() ? static_cast<GameObject*>(copy) : nullptr;
    if (instance == nullptr)
        return nullptr;
    tile.m_RuntimeInstanceID = instance->GetInstanceID();
    Transform* transform = instance->QueryComponent<Transform>();
    Transform* parent = owner != nullptr ? owner->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
    {
        // Parenting comes before the position because a local position is relative to the parent.
        // Keeping the world position recomputes the local one, which is then replaced by that of
        // the cell.
        if (parent != nullptr)
            transform->SetParent(parent, Transform::kWorldPositionStays);
        const Vector3f local = CellToLocal(position);
        if (!(transform->GetLocalPosition() == local))
            transform->SetLocalPosition(local);
    }
    return instance;
}

void Tilemap::StartUpAllTiles()
{
    for (auto& [position, tile] : m_Tiles)
        InstantiateAndStartUpTile(position, tile);
}

void Tilemap::AddVisibleRegion(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    // Both corners are inclusive, and regions may overlap. They collect here until the next Update
    // uses and drops them.
    m_Regions.push_back(CellRegion{xMin, yMin, xMax, yMax});
}

void Tilemap::Update()
{
    if (m_StartUpPending)
    {
        // The flag is cleared only after all tiles have started, so an ApplyTileData call made
        // from a tile's start-up does not start that tile again.
        StartUpAllTiles();
        m_StartUpPending = false;
    }
    if (!m_Regions.empty())
    {
        TilemapAnimationClock clock;
        clock.playing = IsPlayModeActive();
        if (TimeManager* time = GetTimeManagerPtr())
        {
            clock.now = time->GetCurTime();
            clock.deltaTime = time->GetDeltaTime();
            clock.unscaledDeltaTime = time->GetUnscaledDeltaTime();
            clock.timeScale = time->GetTimeScale();
        }
        UpdateAnimations(clock);
    }
    // The swap also frees the memory, which clear would not. Regions count for one update, so the
    // cells of a tilemap that is no longer seen stop being stepped.
    std::vector<CellRegion>().swap(m_Regions);
}

void Tilemap::UpdateAnimations(const TilemapAnimationClock& clock)
{
    // A time scale of about zero still passes if unscaled time moves on. If the clock's time
    // stands still, StepAnimation turns away cells already stepped at that time, but a newly set
    // animation still gets its first frame. A frame rate that is zero, negative or NaN stops
    // everything.
    const bool advancing = clock.deltaTime > 0.0f || (std::fabs(clock.timeScale) <= 1e-6f && clock.unscaledDeltaTime > 0.0f);
    if (!clock.playing || !advancing || !(m_AnimationFrameRate > 0.0f))
        return;
    const double now = clock.now;
    for (const CellRegion& region : m_Regions)
    {
        // The 64-bit row lets the loop end when yMax is the largest 32-bit value; a 32-bit counter
        // would overflow.
        for (int64_t y = region.yMin; y <= region.yMax; ++y)
        {
            // Relies on the map being ordered by y, then x, then z. The search starts at the
            // lowest z of the region's first column.
            auto cell = m_AnimatedTiles.lower_bound(Vector3Int(region.xMin, static_cast<int32_t>(y), std::numeric_limits<int32_t>::min()));
            if (cell == m_AnimatedTiles.end())
                break;
            // Skipping keeps tall, sparse regions cheap. With rows 0 to 1000 and one animated cell
            // at y 500, row 0 sets y to 499 and the loop's increment lands on 500.
            if (cell->first.y != y)
            {
                // No animated cell in this row: go on with the row of the next one.
                y = int64_t(cell->first.y) - 1;
                continue;
            }
            // z is not tested, so the cells at every depth of the row are stepped.
            for (; cell != m_AnimatedTiles.end() && cell->first.y == y && cell->first.x <= region.xMax; ++cell)
                StepAnimation(cell->first, cell->second, now);
        }
    }
}

void Tilemap::StepAnimation(const Vector3Int& position, TileAnimationData& animation, double now)
{
    const size_t frameCount = animation.m_AnimatedSprites.size();
    // An empty list would also make the modulo below divide by zero.
    if (frameCount == 0)
        return;
    if (!animation.m_IsLooping && animation.m_CurrentFrame == static_cast<int64_t>(frameCount) - 1)
        return;
    if (!(animation.m_AnimationSpeed > 0.0f))
        return;
    // Single precision, so that a cell in two regions advances once per frame.
    if (std::fabs(static_cast<float>(now) - static_cast<float>(animation.m_LastUpdateTime)) <= 1e-6f)
        return;
    const double previous = animation.m_LastUpdateTime;
    animation.m_LastUpdateTime = now;
    animation.m_AnimationTime = static_cast<float>(double(animation.m_AnimationTime) + (now - previous) * animation.m_AnimationSpeed);
    // At 2 frames per second an animation time of 1.7 gives 3.4, which is frame 3.
    uint32_t frame = FrameOf(double(m_AnimationFrameRate) * animation.m_AnimationTime);
    // While the frame stays the same only the time moves on; no messages are sent and no chunk is
    // outdated.
    if (static_cast<int64_t>(frame) == animation.m_CurrentFrame)
        return;
    if (frame >= frameCount)
    {
        frame = static_cast<uint32_t>(frame % frameCount);
        // Whole periods are taken off the time as well, which keeps the float small and precise.
        // With 4 frames at 2 per second, a time of 5.25 gives frame 10, shown as 2. The period is
        // 2, so the time becomes 1.25, which is again frame 2.
        const double period = double(frameCount) / m_AnimationFrameRate;
        animation.m_AnimationTime = static_cast<float>(animation.m_AnimationTime - period * std::floor(animation.m_AnimationTime / period));
    }
    animation.m_CurrentFrame = static_cast<int32_t>(frame);
    // This changes the tile and the run-time sprites but adds or removes no animated cell, so the
    // iterator in UpdateAnimations stays valid.
    SetAnimationFrameSprite(position, animation.m_AnimatedSprites[frame].GetInstanceID());
}
