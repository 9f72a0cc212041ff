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
    static void queueMenu(KesFont& font, int mouseX, int mouseY);
    // The five best entries from the highest score down.
    static void queueHighscores(KesFont& font, int mouseX, int mouseY, const KesHighscore& highscores);
    static void queueNameEntry(KesFont& font, int mouseX, int mouseY, const KesHighscore& highscores,
                               int64_t score, const std::string& playerName);

    static constexpr int kShownEntries = 5;

private:
    static void label(KesFont& font, int mouseX, int mouseY, int x, int y, const std::string& text);
};
