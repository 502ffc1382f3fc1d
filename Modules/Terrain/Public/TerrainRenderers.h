#pragma once
// The detail and tree renderers of one terrain for one camera.

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
