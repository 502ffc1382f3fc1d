#pragma once
// The capsule machine of the shop scene, published in Instance from its wake until it
// goes, so that the shop's other behaviours reach the machine of the scene they run in.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Figures::Shop
{
class BlindBoxMachine : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<BlindBoxMachine> get_Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();
};
} // namespace Game::Figures::Shop
