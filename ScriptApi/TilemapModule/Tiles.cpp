/*
 * Gives script tiles their default behaviour and registers the tilemap types with the script
 * runtime under their script names. A refresh travels from the tile through the ITilemap wrapper
 * to the Tilemap handle, which passes the cell to the native call. Data flows the other way: a
 * tile writes its fields into a record that the caller supplies, and TileBase's own versions write
 * nothing. One run-wide slot holds the current wrapper, and that wrapper needs its m_Tilemap set
 * before a refresh can pass through it.
 */
#include "ScriptApi/TilemapModule/Tiles.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/TilemapModule/TilemapCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Sprite.h"

namespace NuvroEngine::Tilemaps
{
namespace
{
ScriptRuntime::ScriptCall<TilemapCalls::RefreshTile_Injected> s_RefreshTile;
ScriptRuntime::RunObject<ITilemap> s_Instance;
} // namespace

void Tilemap::RefreshTile(Vector3Int position)
{
    // The native side takes the cell by address. It points at this call's own parameter, so it is
    // valid only until the call returns.
    s_RefreshTile(this, &position);
}

Ref<ITilemap> ITilemap::CreateInstance()
{
    Ref<ITilemap> created = ScriptRuntime::New<ITilemap>();
    // Overwrites the slot, so instance() stops returning the earlier wrapper. Code that still
    // holds a Ref to that one keeps a separate object with its own m_Tilemap.
    s_Instance.Set(created);
    return created;
}

Ref<ITilemap> ITilemap::instance()
{
    return Ref<ITilemap>(s_Instance.Get());
}

void ITilemap::RefreshTile(Vector3Int position)
{
    // A wrapper fresh from CreateInstance has no target yet. The check turns that into a script
    // exception instead of a native null dereference.
    if (m_Tilemap.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    m_Tilemap->RefreshTile(position);
}

void TileBase::RefreshTile(Vector3Int position, Ref<ITilemap> tilemap)
{
    // Guards the wrapper itself; the wrapper then guards its own target, so a null at either level
    // raises the same script exception.
    if (tilemap.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    tilemap->RefreshTile(position);
}

void TileBase::GetTileData(Vector3Int, Ref<ITilemap>, TileData*)
{
}

bool TileBase::GetTileAnimationData(Vector3Int, Ref<ITilemap>, TileAnimationData*)
{
    return false;
}

bool TileBase::StartUp(Vector3Int, Ref<ITilemap>, Ref<GameObject>)
{
    return false;
}

// The call is virtual, so a derived tile's override fills the record. With TileBase's empty
// version the caller gets all zeros, which means a colour with alpha 0 and a zero matrix, not
// white and identity.
TileData TileBase::GetTileDataByValue(Vector3Int position, Ref<ITilemap> tilemap)
{
    TileData data{};
    GetTileData(position, std::move(tilemap), &data);
    return data;
}

TileAnimationData TileBase::GetTileAnimationDataByValue(Vector3Int position, Ref<ITilemap> tilemap)
{
    TileAnimationData data{};
    // The bool answer is dropped here. A tile without animation therefore shows up as a null
    // sprite array with speed 0.
    GetTileAnimationData(position, std::move(tilemap), &data);
    return data;
}

void Tile::ctor()
{
    // The base part is set up first, then every field of the tile gets a value, because
    // GetTileData later copies them all out unconditionally.
    TileBase::ctor();
    m_Sprite = nullptr;
    m_Color = Color::white();
    m_Transform = Matrix4x4::identity();
    m_GameObject = nullptr;
    m_Flags = 1;
    m_ColliderType = 1;
}

// Overwrites all six fields, so nothing the caller put in the record survives. The cell and the
// wrapper are not used: a tile gives the same data for every position, and a null wrapper is
// accepted.
void Tile::GetTileData(Vector3Int, Ref<ITilemap>, TileData* tileData)
{
    tileData->m_Sprite = m_Sprite;
    tileData->m_Color = m_Color;
    tileData->m_Transform = m_Transform;
    tileData->m_GameObject = m_GameObject;
    tileData->m_Flags = m_Flags;
    tileData->m_ColliderType = m_ColliderType;
}
} // namespace NuvroEngine::Tilemaps

using NuvroEngine::Tilemaps::ITilemap;
using NuvroEngine::Tilemaps::Tile;
using NuvroEngine::Tilemaps::TileAnimationData;
using NuvroEngine::Tilemaps::TileBase;
using NuvroEngine::Tilemaps::TileData;
using NuvroEngine::Tilemaps::Tilemap;
namespace
{
constexpr const char* kTilemapModule = "NuvroEngine.TilemapModule.dll";
constexpr const char* kTilemaps = "NuvroEngine.Tilemaps";
} // namespace

NUVRO_SCRIPT_CLASS(Tilemap, NuvroEngine::Behaviour, kTilemapModule, kTilemaps, "Tilemap")
{
    c.Method("RefreshTile", &Tilemap::RefreshTile);
}
NUVRO_SCRIPT_CLASS(ITilemap, ScriptRuntime::Object, kTilemapModule, kTilemaps, "ITilemap")
{
    // Registered as a field so that the wrapper's target can be reached by name as well as from
    // C++.
    c.Field("m_Tilemap", &ITilemap::m_Tilemap);
    c.Method("CreateInstance", &ITilemap::CreateInstance);
    c.Method("RefreshTile", &ITilemap::RefreshTile);
}
NUVRO_SCRIPT_STRUCT(TileData, kTilemapModule, kTilemaps, "TileData")
{
    c.Field("m_Sprite", &TileData::m_Sprite);
    c.Field("m_Color", &TileData::m_Color);
    c.Field("m_Transform", &TileData::m_Transform);
    c.Field("m_GameObject", &TileData::m_GameObject);
    c.Field("m_Flags", &TileData::m_Flags);
    c.Field("m_ColliderType", &TileData::m_ColliderType);
}
NUVRO_SCRIPT_STRUCT(TileAnimationData, kTilemapModule, kTilemaps, "TileAnimationData")
{
    c.Field("m_AnimatedSprites", &TileAnimationData::m_AnimatedSprites);
    c.Field("m_AnimationSpeed", &TileAnimationData::m_AnimationSpeed);
    c.Field("m_AnimationStartTime", &TileAnimationData::m_AnimationStartTime);
}
NUVRO_SCRIPT_CLASS(TileBase, NuvroEngine::ScriptableObject, kTilemapModule, kTilemaps, "TileBase")
{
    c.Method(".ctor", &TileBase::ctor);
    // The four methods marked virtual are the ones a derived tile may replace. The two ByValue
    // methods are not marked, since they reach the overrides through the virtual calls they make.
    c.Method("RefreshTile", &TileBase::RefreshTile).Virtual();
    c.Method("GetTileData", &TileBase::GetTileData).Virtual();
    c.Method("GetTileAnimationData", &TileBase::GetTileAnimationData).Virtual();
    c.Method("StartUp", &TileBase::StartUp).Virtual();
    c.Method("GetTileDataByValue", &TileBase::GetTileDataByValue);
    c.Method("GetTileAnimationDataByValue", &TileBase::GetTileAnimationDataByValue);
}
NUVRO_SCRIPT_CLASS(Tile, TileBase, kTilemapModule, kTilemaps, "Tile")
{
    c.Field("m_Sprite", &Tile::m_Sprite);
    c.Field("m_Color", &Tile::m_Color);
    c.Field("m_Transform", &Tile::m_Transform);
    c.Field("m_GameObject", &Tile::m_GameObject);
    c.Field("m_Flags", &Tile::m_Flags);
    c.Field("m_ColliderType", &Tile::m_ColliderType);
    c.Method(".ctor", &Tile::ctor);
    // Only GetTileData is replaced here; refresh, animation and start-up keep the TileBase
    // behaviour.
    c.Method("GetTileData", &Tile::GetTileData).Virtual();
    c.Method("get_sprite", &Tile::sprite);
    c.Method("set_sprite", &Tile::set_sprite);
    c.Method("get_color", &Tile::color);
    c.Method("set_color", &Tile::set_color);
    c.Method("get_transform", &Tile::transform);
    c.Method("set_transform", &Tile::set_transform);
    c.Method("get_gameObject", &Tile::gameObject);
    c.Method("set_gameObject", &Tile::set_gameObject);
    c.Method("get_flags", &Tile::flags);
    c.Method("set_flags", &Tile::set_flags);
    c.Method("get_colliderType", &Tile::colliderType);
    c.Method("set_colliderType", &Tile::set_colliderType);
}
