// Scenery of the course: the object map's types and the copies placed from
// the placement bitmap. (Being written; these stand-ins place nothing.)
#include "KesWorld.h"

int KesWorld::loadObjects(const char*, std::vector<KesTextureBatch*>&, std::vector<KesMaterialBatch*>&,
                          std::vector<KesMaterial*>&, std::vector<KesObject*>&)
{
    return 0;
}

int KesWorld::placeObjects(const char*, std::vector<KesObject*>&)
{
    return 0;
}
