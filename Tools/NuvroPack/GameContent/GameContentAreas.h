#pragma once
// The game's content areas, one source file each in this folder, in the order
// GameContentList.inc lists them: each writes its area's assets through the writer.

#include <span>

class GameContentWriter;

struct GameContentArea
{
    const char* name;
    void (*write)(GameContentWriter& writer);
};

std::span<const GameContentArea> GetGameContentAreas();
