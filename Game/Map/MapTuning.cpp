/*
 * Holds the one process-wide configuration source as a plain pointer that is never deleted here.
 */
#include "Game/Map/MapTuning.h"

namespace Game::Map
{
namespace
{
MapTuning* s_MapTuningSource = nullptr;
} // namespace

MapTuning* MapTuning::Installed()
{
    return s_MapTuningSource;
}

void MapTuning::Install(MapTuning* source)
{
    s_MapTuningSource = source;
}
} // namespace Game::Map
