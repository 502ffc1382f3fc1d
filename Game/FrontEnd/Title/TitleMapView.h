#pragma once
// What the title reads of the district map, which sits above the front end and installs
// its answers when its scene wakes: the bounds of the map area the camera is over. With
// nothing installed the area is an empty box at the origin.

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::FrontEnd
{
class ITitleMapView
{
public:
    virtual ~ITitleMapView() = default;
    virtual NuvroEngine::Bounds CurrentArea() const = 0;

    // The installed view, or one with the empty area when none is.
    static const ITitleMapView& Current();
    // Installs the view (null removes it); the caller keeps ownership.
    static void SetCurrent(const ITitleMapView* view);
};
} // namespace Game::FrontEnd
