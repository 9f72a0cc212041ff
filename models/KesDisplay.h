#pragma once
// What the window start-up learns about the display, read by the drawing of
// models, world and game alike: the window size last reported by the window
// library, and whether the driver has two-sided stencil. The window start-up
// (game/Window.cpp) sets them; they live here, below every drawing library,
// so that each of those links without the game.

extern int gWindowWidth;   // 800 until the first reshape
extern int gWindowHeight;  // 600 until the first reshape
// GL_EXT_stencil_two_side with GL_EXT_stencil_wrap: shadow volumes in one pass.
extern bool gStencilTwoSideSupported;
