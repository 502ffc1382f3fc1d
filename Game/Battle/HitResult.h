#pragma once
// The battle's hit record is the figure model's damage record: the figures raise their
// damage events with it, so it sits with them.
#include "Game/Figures/DamageInfo.h"
