#pragma once
// A place where the network manager may put new player objects: the component lists its
// transform with the manager's class-wide start positions from the moment it wakes until
// it is destroyed.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine::Networking
{
class NetworkStartPosition : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    void OnDestroy();
};
} // namespace NuvroEngine::Networking
