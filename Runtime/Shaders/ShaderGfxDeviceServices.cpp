/*
 * Points two device service hooks at the property name registry: name to id, and id to name.
 */
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Shaders/FastPropertyName.h"

void InstallShaderGfxDeviceServices()
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    services.getPropertyNameID = &GetPropertyNameID;
    services.getPropertyName = &FastPropertyName::GetName;
}
