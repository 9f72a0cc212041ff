/*
 * Constructors and setters for a batch's single material pointer; clearing only nulls it.
 */
#include "KesMaterialBatch.h"

KesMaterialBatch::KesMaterialBatch()
{
    clear();
}

KesMaterialBatch::KesMaterialBatch(KesMaterial* batchMaterial) : material(batchMaterial) {}

void KesMaterialBatch::clear()
{
    material = nullptr;
}

void KesMaterialBatch::setMaterial(KesMaterial* batchMaterial)
{
    material = batchMaterial;
}
