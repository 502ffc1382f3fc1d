#pragma once
// What the shader subsystem supplies to the device layer: installed once where the
// engine starts, so that the names of introspected program parameters and of the
// framebuffer inputs get their property ids.

void InstallShaderGfxDeviceServices();
