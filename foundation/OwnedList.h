#pragma once
// Lists in the game are vectors of raw owning pointers; this empties one and
// deletes what it held.

#include <vector>

template <class T>
void deleteAll(std::vector<T*>& list)
{
    for (T* item : list)
        delete item;
    list.clear();
}
