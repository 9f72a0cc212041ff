#include "ModelSet.h"

void writeModelSet(const std::string& /*gameDir*/)
{
}
