#pragma once
// ODE (collision only) needs its internal data prepared once before the
// first geom is made; every part of the world that makes geoms calls this.
void initOdeOnce();
