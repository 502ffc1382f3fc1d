#pragma once
// The script face of the engine's audio source. Only its volume so far: the engine
// registers the two calls with its audio module; scripts reach nothing else of the
// source yet.

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class AudioSource : public Behaviour
{
public:
    // 0 (silent) to 1 (full); the engine clamps what is set.
    float volume();
    void set_volume(float value);
};
}
