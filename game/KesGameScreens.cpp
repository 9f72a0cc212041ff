// The menu, highscore and name-entry screens: text on black, hover buttons,
// and the menu music kept going.

#include "KesGame.h"
#include "KesScreens.h"

#include <GL/freeglut.h>

namespace {

// Menu and highscore frames keep the menu music streaming.
void keepMusicGoing(KesOggStream& music)
{
    if (!music.isPlaying())
        music.start();
    music.update();
}

}  // namespace

void KesGame::drawMenu()
{
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    raceMusic.unqueueAll();
    if (font)
        KesScreens::queueMenu(*font, mouseX, mouseY);
    keepMusicGoing(menuMusic);
}

void KesGame::drawHighscores()
{
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    if (font)
        KesScreens::queueHighscores(*font, mouseX, mouseY, highscores);
    keepMusicGoing(menuMusic);
}

void KesGame::drawNameEntry()
{
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    if (font)
        KesScreens::queueNameEntry(*font, mouseX, mouseY, highscores, score, playerName);
}
