#include "ScriptApi/TextRenderingModule/Font.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(NuvroEngine::Font, NuvroEngine::Object, "NuvroEngine.TextRenderingModule.dll", "NuvroEngine", "Font") {}
