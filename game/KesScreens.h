#pragma once
// The labels of the menu, highscore and name-entry screens. Every label is a
// hover button: blue at size 50, lighter and grown to 60 under the mouse.
// Composed texts (names above all) are queued as "%s" arguments, so a '%'
// in a name is shown as it stands.

#include <cstdint>
#include <string>

class KesFont;
class KesHighscore;

class KesScreens {
public:
    // A click rectangle on the 800x600 screen, origin at the bottom left;
    // its bounds are outside it.
    struct Box {
        int left, right, bottom, top;
        bool contains(int x, int y) const { return x > left && x < right && y > bottom && y < top; }
    };
    enum class MenuAction { SingleGame, GhostGame, SplitGame, Highscores, Quit };
    // A menu label: its text drawn at (x, y), and where a click on it lands.
    struct MenuItem {
        const char* text;
        int x, y;
        Box box;
        MenuAction action;
    };
    static constexpr int kMenuItems = 5;
    // Top to bottom; the rectangles do not overlap.
    static const MenuItem kMenu[kMenuItems];
    // The item whose rectangle holds the point, or nullptr.
    static const MenuItem* menuItemAt(int x, int y);

    static void queueMenu(KesFont& font, int mouseX, int mouseY);
    // The five best entries from the highest score down.
    static void queueHighscores(KesFont& font, int mouseX, int mouseY, const KesHighscore& highscores);
    static void queueNameEntry(KesFont& font, int mouseX, int mouseY, const KesHighscore& highscores,
                               int64_t score, const std::string& playerName);

    static constexpr int kShownEntries = 5;

private:
    static void label(KesFont& font, int mouseX, int mouseY, int x, int y, const std::string& text);
};
