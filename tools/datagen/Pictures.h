#pragma once
#include <string>

// The loading-screen title picture (data/textures/load_screen.bmp).
void writeLoadScreen(const std::string& gameDir);

// The HUD's speed dial and energy gauge pictures with their masks
// (speed.bmp, speed_o.bmp, speed_a.bmp, zzz.bmp, zzz_o.bmp).
void writeHudPictures(const std::string& gameDir);

// The snow particle (snowflake.bmp): its red channel is its alpha.
void writeSnowflake(const std::string& gameDir);
