#pragma once
// The messages a 2D renderer sends to the components of its game object: a new outline
// for them to fit ("OnSetPolygon2D", with a Polygon2D) and a changed tiling state of its
// sprite ("OnSpriteTilingPropertyChange", with a SpriteTilingProperty). Senders and
// receivers share these definitions; they exist from static initialisation on, before
// the messages are numbered.

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"

inline EngineMessage g_SetPolygon2DMessage{"OnSetPolygon2D", 0, GetCoreValueType("Polygon2D")};
inline EngineMessage g_SpriteTilingPropertyChangeMessage{"OnSpriteTilingPropertyChange", 0, nullptr, "SpriteTilingProperty"};

inline const EngineMessage& GetSetPolygon2DMessage() { return g_SetPolygon2DMessage; }
inline const EngineMessage& GetSpriteTilingPropertyChangeMessage() { return g_SpriteTilingPropertyChangeMessage; }
