#pragma once
// The animator controllers of the game's content: one layer ("Base Layer") of states
// without clips, each playing once for its seconds and then moving on to its next state
// (a transition at its end) or staying at its end. The controller stores the names
// behind the hashes the animator compares (state, "Base Layer.<state>", the layer).

#include <string>
#include <vector>

#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

class AnimatorController;

// A new controller of the states, the first the default; null with the reason when a
// name is empty or twice there, a next state is not among them, or the seconds are no
// positive finite number.
AnimatorController* NewContentAnimatorController(const std::string& name, const std::vector<GameContentWriter::AnimatorState>& states, std::string& error);
