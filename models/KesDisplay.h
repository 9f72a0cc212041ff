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

// The race's projection on the projection matrix (the model-view matrix is
// current afterwards): 45 degrees of vertical field of view at the 4:3 of the
// 800x600 screen, near 1, far 2000. The window start-up sets it, the split
// race and the off-screen passes that change it set it back.
void setRacePerspective();
// One half of the split screen: twice as wide, and the far plane at 1000.
void setSplitRacePerspective();

// The fixed state the race frames draw under, set once by the window start-up
// (which adds the race perspective and the light) and by the viewers: depth
// test, back-face culling, smooth lit shading, modulated textures, and the
// alpha function that draws a mask where its alpha is 0 (the alpha test
// itself is switched on only around masked materials).
void setRaceDrawingState();
