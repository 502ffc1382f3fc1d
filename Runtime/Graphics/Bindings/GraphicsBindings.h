#pragma once
// The internal calls scripts make for immediate drawing: NuvroEngine.GL's batches (the
// script's mode becomes the device topology; an unknown mode raises ArgumentException
// "Invalid mode for GL.Begin: %i") and NuvroEngine.Graphics's meshes drawn straight away
// with the pass the last Material.SetPass applied, seen by the rendering camera when one
// renders. A mesh without a usable SetPass before it logs why and draws nothing.

// Registers the calls now; the texture calls' registrar registers them with its own.
void RegisterGraphicsInternalCalls();
