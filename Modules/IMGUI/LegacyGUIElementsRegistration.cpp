// What this folder adds to the engine: the legacy GUI element classes (texture, text and
// the camera's layer). The layer's class initialisation creates the element registry and
// publishes the elements to the script bindings and the camera's GUI layer hook; the
// texture element's sets up the GUI pixel grid and the colour conversion of the GUI
// texture drawer.

#include "Modules/IMGUI/GUIElement.h"
#include "Modules/IMGUI/GUILayer.h"
#include "Modules/IMGUI/GUIText.h"
#include "Modules/IMGUI/GUITexture.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterLegacyGUIElementClasses(ModuleCallbackRegistry&)
{
    RegisterGUIElementClass();
    RegisterGUITextureClass();
    RegisterGUITextClass();
    RegisterGUILayerClass();
}

ModuleDeclaration s_LegacyGUIElementsModule("LegacyGUIElements", &RegisterLegacyGUIElementClasses);
} // namespace
