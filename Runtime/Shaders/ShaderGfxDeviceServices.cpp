#include "Runtime/Shaders/ShaderGfxDeviceServices.h"

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Shaders/FastPropertyName.h"

void InstallShaderGfxDeviceServices()
{
    GetGfxDeviceServices().getPropertyNameID = &GetPropertyNameID;
}
