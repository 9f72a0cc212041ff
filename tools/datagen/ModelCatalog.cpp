/*
 * Builds every model scene anew on each call and pairs it with the path it is written under,
 * keeping the listed order. Each caller gets its own scenes, and nothing is shared between calls.
 */
#include "ModelCatalog.h"

#include "ModelBeer.h"
#include "ModelMount.h"
#include "ModelRider.h"
#include "ModelScenery.h"

std::vector<std::pair<std::string, ModelScene>> buildModelSet()
{
    const std::string dir = kModelCatalogDir;
    return {
        {dir + "cow_without_ht.3DS", ModelMount::mount()},
        {"saule_end_2.3DS", ModelScenery::columnEnd()},
        {dir + "booze.3DS", ModelBeer::bottle()},
        {dir + "saeule.3DS", ModelScenery::column()},
        {dir + "tree.3DS", ModelScenery::tree()},
        {dir + "ork_3_anim.3DS", ModelRider::frontRider()},
        {dir + "ork_2_anim.3DS", ModelRider::backRider()},
        {dir + "root_1.3DS", ModelScenery::roots()},
        {dir + "mushrooms_1.3DS", ModelScenery::mushrooms()},
        {dir + "reduced_ghost.3DS", ModelMount::ghost()},
    };
}
