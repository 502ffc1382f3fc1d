#pragma once
// The base of the UI package's drawn elements (images, texts): a script behaviour with a
// colour. Only the colour is kept so far; nothing draws it until the UI renderer comes.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine::UI
{
class Graphic : public NuvroEngine::NovaBehaviour
{
public:
    NuvroEngine::Color color() const { return m_Color; }
    void set_color(NuvroEngine::Color value) { m_Color = value; }
    void ctor() { m_Color = NuvroEngine::Color{1, 1, 1, 1}; }

    NuvroEngine::Color m_Color;
};
}
