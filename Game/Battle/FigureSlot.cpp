/*
 * Registers the slot with the script runtime, binding its two references under script names that
 * differ from the C++ members; the strings are what lookups by name must match.
 */
#include "Game/Battle/FigureSlot.h"

#include "Game/Battle/BattleFigure.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::FigureSlot, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "FigureSlot")
{
    using Game::Battle::FigureSlot;
    c.Field("slotObject", &FigureSlot::m_SlotObject);
    c.Field("figure", &FigureSlot::m_Figure);
    c.Method("get_SlotObject", &FigureSlot::SlotObject);
    c.Method("set_SlotObject", &FigureSlot::set_SlotObject);
    c.Method("get_Figure", &FigureSlot::Figure);
    c.Method("set_Figure", &FigureSlot::set_Figure);
}
