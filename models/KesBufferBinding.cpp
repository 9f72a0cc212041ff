#include "KesBufferBinding.h"

int gBoundModelId = 0;

void invalidateBufferBinding()
{
    gBoundModelId = 0;
}
