#pragma once
// How the map enters the tower screen: the location marker the screen opens at (its two
// numbers are the screen's), whether the entry came through the map's own tower path,
// and the tower scene's name. The statics belong to one run of the script runtime.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Tower
{
class TowerLocation : public NuvroEngine::NovaBehaviour
{
public:
    int32_t Floor;
    int32_t Room;
};

class TowerScreen
{
public:
    static constexpr const char* kSceneName = "TowerScreen";

    static ScriptRuntime::Ref<TowerLocation> EntryLocation();
    static void SetEntryLocation(ScriptRuntime::Ref<TowerLocation> location);
    static bool EntryFlag();
    static void SetEntryFlag(bool flag);
    static void ResetStatics();
};
} // namespace Game::Tower
