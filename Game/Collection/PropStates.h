#pragma once
// The looks of two district map props: the switcher that mirrors a map piece (both of the
// piece's flags set: its animators play, its extras show and its marker hides; otherwise
// the marker shows the inactive look and everything stops), and the prop that spins about
// its own up axis except while its animator rests in the entry state, spinning up when its
// sound plays. Beside them three plain records of the display states' data.

#include <cstdint>

#include "Game/Core/Helpers/TappableProp.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Map/MapPiece.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
class PieceStateSwitcher : public NuvroEngine::NovaBehaviour
{
public:
    using ObjectArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr const char* kFirstState = "PieceActive";
    static constexpr const char* kSecondState = "PieceActiveGlow";

    ScriptRuntime::IEnumerator Start();
    void OnDestroy();
    void OnPieceState(bool first, bool second);
    void Activate();
    void Deactivate();
    void PlayAnimators();
    void StopAnimators();

    ScriptRuntime::Ref<Game::Map::MapPiece> Piece;
    ScriptRuntime::Ref<Game::Map::MapUiPiece> Marker;
    ScriptRuntime::Ref<NuvroEngine::Animator> FirstAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> SecondAnimator;
    ScriptRuntime::Ref<ObjectArray> Extras;

private:
    void ShowExtras(bool shown);
};

class SpinningProp : public Game::Core::TappableProp
{
public:
    static constexpr const char* kEntryState = "Entry";
    static constexpr const char* kSpinState = "Spin";

    void ctor();
    void Update();
    void PlaySound() override;
    void Reset();

    ScriptRuntime::Ref<NuvroEngine::Transform> SpinTransform;
    float SpinSpeed;
};

// A configuration asset of one list, made empty.
class DisplayStateList : public NuvroEngine::ScriptableObject
{
public:
    void ctor() { Entries = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>(); }

    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> Entries;
};

// A serialisable record of two numbers (10 and -1 when new) and a list, made empty.
class DisplayStateRecord : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        Amount = 10;
        Link = -1;
        Values = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    }

    int32_t Amount;
    int32_t Link;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> Values;
};

// A serialisable record of one figure reward, made empty.
class DisplayStateReward : public ScriptRuntime::Object
{
public:
    void ctor() { Reward = ScriptRuntime::New<Game::Figures::FigureRewardSpec>(); }

    ScriptRuntime::Ref<Game::Figures::FigureRewardSpec> Reward;
};
} // namespace Game::Collection
