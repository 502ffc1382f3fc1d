/*
 * Registers RichCaretGraphic with the script runtime under its MaskableGraphic base, exposing no
 * members.
 */
#include "ScriptApi/RichText/Controls/RichCaretGraphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(RichText::RichCaretGraphic, NuvroEngine::UI::MaskableGraphic, "Nuvro.RichText.dll", "RichText", "RichCaretGraphic") {}
