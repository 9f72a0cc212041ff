#pragma once
// The object map and the placement bitmap read onto a small terrain with
// empty models, as the game reads them (shared by their two targets).
#include "FuzzSupport.h"
#include "FuzzWorld.h"
#include "KesAddObject.h"
#include "KesObject.h"
#include "KesWorld.h"

#include <map>
#include <string>
#include <vector>

inline void placeScenery()
{
    static KesWorld* world = fuzzWorld(80, 66);
    std::vector<KesObject*> models;
    std::map<std::string, int> names;
    auto loader = [&](const char* path) {
        auto known = names.emplace(path ? path : "", int(models.size()));
        if (known.second)
            models.push_back(new KesObject());
        return known.first->second;
    };
    readObjectMap("data/maps/f.txt", world->objectTypes, loader);
    world->placeObjects("data/maps/f.rgb", models);
    for (KesAddObject* type : world->objectTypes)
        delete type;
    world->objectTypes.clear();
    for (KesObject* model : models)
        delete model;
}
