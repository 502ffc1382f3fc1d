#pragma once
// The messages a tilemap sends to the components of its game object: "OnTilemapChanged"
// with an int change mask, and around the change of one cell "kOnTilemapTilePreChange"
// then "kOnTilemapTileChanged", each with a TilemapTileChangeInfo. They exist from
// static initialisation on, before the messages are numbered.

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"

inline EngineMessage g_TilemapChangedMessage{"OnTilemapChanged", 0, GetCoreValueType("int")};
inline EngineMessage g_TilemapTilePreChangeMessage{"kOnTilemapTilePreChange", 0, nullptr, "TilemapTileChangeInfo"};
inline EngineMessage g_TilemapTileChangedMessage{"kOnTilemapTileChanged", 0, nullptr, "TilemapTileChangeInfo"};

inline const EngineMessage& GetTilemapChangedMessage() { return g_TilemapChangedMessage; }
inline const EngineMessage& GetTilemapTilePreChangeMessage() { return g_TilemapTilePreChangeMessage; }
inline const EngineMessage& GetTilemapTileChangedMessage() { return g_TilemapTileChangedMessage; }
