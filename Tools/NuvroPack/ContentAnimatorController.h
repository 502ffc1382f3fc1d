#pragma once
// The animator controllers of the game's content: one layer ("Base Layer") of states,
// each playing once for its seconds (without a clip) or playing its clip (with its
// events), and then moving on to its next state (a transition at its end) or staying at
// its end. The controller stores the names behind the hashes the animator compares
// (state, "Base Layer.<state>", the layer) and its clips.

#include <string>
#include <vector>

#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

class AnimationClip;
class AnimatorController;

// A new controller of the states, the first the default; null with the reason when a
// name is empty or twice there, a next state is not among them, a state's clip is no
// engine clip, a state without a clip lasts no positive finite number of seconds, or a
// switch (a bool parameter, false at first) has no name or is there twice.
AnimatorController* NewContentAnimatorController(const std::string& name, const std::vector<GameContentWriter::AnimatorState>& states, std::string& error,
                                                 const std::vector<std::string>& switches = {});
// The engine clip a state plays; null for a state without one.
AnimationClip* ContentStateClip(const GameContentWriter::AnimatorState& state);
