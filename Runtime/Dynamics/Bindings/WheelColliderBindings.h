#pragma once
// The internal calls scripts reach the wheel collider through: its centre and its radius.

void RegisterWheelColliderInternalCalls();
