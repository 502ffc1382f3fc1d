#pragma once
// Releases a sprite collection of the toolkit by its resource path when a scene change
// leaves it unused: its textures are dropped, then its loaded platform data, so that the
// next use loads them afresh. Nothing for a path the installed source lacks.

#include <string>

namespace Game::FrontEnd
{
// Whether a collection was found at the path.
bool ReleaseSpriteCollectionAt(const std::string& resourcePath);
} // namespace Game::FrontEnd
