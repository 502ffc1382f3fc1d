/*
 * Builds the table of content areas by including one list twice, first to declare each area's
 * write function, then to pair its name with that function.
 */
#include "Tools/NuvroPack/GameContent/GameContentAreas.h"

#define NUVRO_GAME_CONTENT_AREA(Area) void Write##Area##Content(GameContentWriter& writer);
#include "Tools/NuvroPack/GameContent/GameContentList.inc"
#undef NUVRO_GAME_CONTENT_AREA

namespace
{
#define NUVRO_GAME_CONTENT_AREA(Area) {#Area, &Write##Area##Content},
const GameContentArea kGameContentAreas[] = {
#include "Tools/NuvroPack/GameContent/GameContentList.inc"
};
#undef NUVRO_GAME_CONTENT_AREA
} // namespace

std::span<const GameContentArea> GetGameContentAreas()
{
    return kGameContentAreas;
}
