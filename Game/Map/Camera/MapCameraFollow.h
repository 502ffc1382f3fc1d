#pragma once
// The map camera's follow component: the camera size it heads for (the zoom the avatar's
// walk and the map's nodes ask for) and the switch to smooth following. The base form
// keeps the size and the flag; the camera rig's own component fills in the motion.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapCameraFollow : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { TargetSize = 12.0f; }

    float get_TargetSize() const { return TargetSize; }
    void set_TargetSize(float size) { TargetSize = size; }
    virtual void Smooth() { SmoothFollow = true; }

    float TargetSize;
    bool SmoothFollow;
};
} // namespace Game::Map
