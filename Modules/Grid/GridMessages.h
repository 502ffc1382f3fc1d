#pragma once
// The message a grid sends down its hierarchy when its lattice changes
// ("OnGridDimensionsChanged", no argument). It exists from static initialisation on,
// before the messages are numbered.

#include "Runtime/BaseClasses/EngineMessage.h"

inline EngineMessage g_GridDimensionsChangedMessage{"OnGridDimensionsChanged", 0};

inline const EngineMessage& GetGridDimensionsChangedMessage() { return g_GridDimensionsChangedMessage; }
