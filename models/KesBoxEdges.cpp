#include "KesBoxEdges.h"

#include <GL/glew.h>

void emitBoxEdges(const float lo[3], const float hi[3])
{
    // Corners are numbered by their bits (1: x, 2: y, 4: z at the high side);
    // every edge joins a corner to the one with one more bit set.
    for (int corner = 0; corner < 8; ++corner) {
        for (int axis = 0; axis < 3; ++axis) {
            const int other = corner | (1 << axis);
            if (other == corner)
                continue;
            const int ends[2] = {corner, other};
            for (int end : ends)
                glVertex3f((end & 1) ? hi[0] : lo[0], (end & 2) ? hi[1] : lo[1], (end & 4) ? hi[2] : lo[2]);
        }
    }
}
