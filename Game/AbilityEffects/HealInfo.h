#pragma once
// The heal record is the figure model's: the figures raise their heal events with it, so
// it sits with them.
#include "Game/Figures/HealInfo.h"
