#pragma once
// The script class of the engine's font asset ("NuvroEngine.TextRenderingModule.dll"):
// the wrapper that script code hands to the engine's calls that take a font.

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class Font : public Object
{
};
} // namespace NuvroEngine
