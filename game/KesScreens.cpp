/*
 * Queues the labels of the menu, highscore and name-entry screens on a font, and maps a mouse
 * point to a menu item. Every label goes through label, which hands the font a hover button with
 * fixed colours and sizes together with the mouse point. The menu table holds, for each item,
 * where its text is drawn and the box a click must fall inside. queueMenu and menuItemAt both read
 * this table.
 */
#include "KesScreens.h"

#include "KesFont.h"
#include "KesHighscore.h"

namespace {

const float kLabelColour[3] = {0.0f, 0.0f, 1.0f};
const float kHoverColour[3] = {0.7f, 0.7f, 1.0f};
constexpr int kLabelSize = 50;
constexpr int kHoverSize = 60;

}  // namespace

// Each box begins at its text's position and reaches 50 units up; Quit's box is narrower, from 320
// to 480.
const KesScreens::MenuItem KesScreens::kMenu[kMenuItems] = {
    {"Single Game", 200, 500, {200, 600, 500, 550}, MenuAction::SingleGame},
    {"Ghost Game", 200, 400, {200, 600, 400, 450}, MenuAction::GhostGame},
    {"Split Game", 200, 300, {200, 600, 300, 350}, MenuAction::SplitGame},
    {"Highscores", 200, 200, {200, 600, 200, 250}, MenuAction::Highscores},
    {"Quit\n", 320, 100, {320, 480, 100, 150}, MenuAction::Quit},
};

const KesScreens::MenuItem* KesScreens::menuItemAt(int x, int y)
{
    // Boxes exclude their edges, so a point at x 200, on the left edge of the first four boxes,
    // selects nothing.
    for (const MenuItem& item : kMenu)
        if (item.box.contains(x, y))
            return &item;
    return nullptr;
}

void KesScreens::label(KesFont& font, int mouseX, int mouseY, int x, int y, const std::string& text)
{
    font.printButton(mouseX, mouseY, x, y, kLabelSize, kHoverSize, kLabelColour, kHoverColour, "%s", text.c_str());
}

void KesScreens::queueMenu(KesFont& font, int mouseX, int mouseY)
{
    for (const MenuItem& item : kMenu)
        label(font, mouseX, mouseY, item.x, item.y, item.text);
}

void KesScreens::queueHighscores(KesFont& font, int mouseX, int mouseY, const KesHighscore& highscores)
{
    label(font, mouseX, mouseY, 20, 470, " No.  Time  Name ");
    // Only the rows shown are visited: no copy of the table, whatever its size.
    const auto& table = highscores.table;
    int place = 1;
    // The table is walked from its end backwards, and each row sits 60 units below the one before:
    // place 1 at 410 down to place 5 at 170.
    for (auto entry = table.rbegin(); entry != table.rend() && place <= kShownEntries; ++entry, ++place)
        label(font, mouseX, mouseY, 90, 470 - 60 * place, KesHighscore::rowText(place, entry->first, entry->second));
    label(font, mouseX, mouseY, 120, 60, "Back to Main ");
}

void KesScreens::queueNameEntry(KesFont& font, int mouseX, int mouseY, const KesHighscore& highscores,
                                int64_t score, const std::string& playerName)
{
    // The score is narrowed to int for placeOf, while the "s left" line shows the full 64-bit
    // value.
    int place = highscores.placeOf(static_cast<int>(score));
    label(font, mouseX, mouseY, 120, 500, "Congratulations ");
    label(font, mouseX, mouseY, 200, 400, std::to_string(score) + "s left");
    label(font, mouseX, mouseY, 250, 300, std::to_string(place) + ". Place");
    label(font, mouseX, mouseY, 120, 200, "Name:" + playerName);
    label(font, mouseX, mouseY, 290, 60, "Save");
}
