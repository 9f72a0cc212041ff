#pragma once
// The key codes the game acts on. Characters arrive with their character
// code; the window library's special keys below 256 arrive unchanged and
// share the table with them: F1-F12 are 1-12, Left, Up, Right, Down are
// 100-103 (d, e, f, g) and Page Up, Page Down, Home, End, Insert are 104-108
// (h to l). So Left steers like d, Up jumps like e, Page Up acts as h.

namespace KesKey {

enum Code : int {
    F2 = 2,          // debug text
    F3 = 3,          // wireframe
    F4 = 4,          // texture filter of the next textures
    F5 = 5,          // mipmaps of the next textures
    Backspace = 8,   // name entry
    Space = 32,      // player 1 jumps; back to the menu after a race
    Plus = 43,       // race music louder
    Minus = 45,      // race music softer
    Digit4 = 52,     // player 2 steers left
    Digit5 = 53,     // player 2 slower (the rider's brake pose)
    Digit6 = 54,     // player 2 steers right
    Digit8 = 56,     // player 2 faster
    A = 97,          // player 1 steers left
    D = 100,         // player 1 steers right (and Left)
    E = 101,         // player 2 jumps (and Up)
    H = 104,         // shadow volumes shown (and Page Up)
    K = 107,         // writes player 1's place as a beer line (and End)
    N = 110,         // player 1 back to the start
    S = 115,         // player 1 slower (the rider's brake pose)
    T = 116,         // player 1's rider plays its third clip
    W = 119,         // player 1 faster
    Y = 121,         // player 1 honks
    Delete = 127,    // player 2 honks
};

}  // namespace KesKey
