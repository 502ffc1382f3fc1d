#pragma once
// The battle's view components: each side's battle camera, the split-screen view over
// the two side cameras, and the full-screen fader of the battle's pauses.

#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/ScreenFader.h"
#include "Game/Battle/SplitScreenView.h"
