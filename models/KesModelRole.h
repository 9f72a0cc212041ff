#pragma once
// The game's ten models by role: their places in the model list, in the order
// the game loads them. Player p rides instance p of the mount and of both
// rider models; the riders share the mount's draw transform.

#include <cstddef>

struct KesModelRole {
    enum Role : int {
        Mount = 0,
        Spare = 1,
        Beer = 2,
        Column = 3,
        Tree = 4,  // the scenery that costs energy
        Rider1 = 5,
        Rider2 = 6,
        Root = 7,
        Mushrooms = 8,
        Ghost = 9,  // the ghost's silhouette
        ModelCount = 10,
    };
};
