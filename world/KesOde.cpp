/*
 * Runs dInitODE2 once, on the first call, through a function-local static.
 */
#include "KesOde.h"

#include <ode/ode.h>

void initOdeOnce()
{
    static const bool ready = [] {
        dInitODE2(0);
        return true;
    }();
    (void)ready;
}
