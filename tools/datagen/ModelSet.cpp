#include "ModelSet.h"

#include "ModelBeer.h"
#include "ModelMount.h"
#include "ModelRider.h"
#include "ModelScenery.h"
#include "ThreeDsWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

const char* kModelDir = "data/models/";

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// "x.3DS" -> "x.ani": the game replaces the last three characters.
std::string sideFile(const std::string& modelPath, const char* extension)
{
    return modelPath.substr(0, modelPath.size() - 3) + extension;
}

std::string clipFileText(const std::vector<ModelClip>& clips)
{
    std::string text;
    char line[64];
    for (const ModelClip& clip : clips) {
        std::snprintf(line, sizeof line, "%d %d %g\n", clip.start, clip.end, clip.duration);
        text += line;
    }
    return text;
}

std::string maskFileText(const std::vector<ModelMask>& masks)
{
    std::string text;
    for (const ModelMask& mask : masks)
        text += mask.material + "\n" + mask.picture + "\n";
    return text;
}

}  // namespace

std::vector<std::pair<std::string, ModelScene>> buildModelSet()
{
    const std::string dir = kModelDir;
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

void writeModelSet(const std::string& gameDir)
{
    const std::filesystem::path root(gameDir);
    std::filesystem::create_directories(root / kModelDir);
    for (const auto& [relative, scene] : buildModelSet()) {
        const std::string path = (root / relative).string();
        ThreeDsWriter::save(scene, path);
        if (!scene.clips.empty())
            writeText(sideFile(path, "ani"), clipFileText(scene.clips));
        if (!scene.masks.empty())
            writeText(sideFile(path, "mat"), maskFileText(scene.masks));
    }
}

float sceneryLift(const std::string& modelFile, float scale)
{
    for (const auto& [relative, scene] : buildModelSet()) {
        if (relative != kModelDir + modelFile && relative != modelFile)
            continue;
        float low = 0, high = 0;
        bool first = true;
        for (const ModelMesh& mesh : scene.meshes)
            for (const Vec3& v : mesh.vertices) {
                low = first ? v.z : std::min(low, v.z);
                high = first ? v.z : std::max(high, v.z);
                first = false;
            }
        return 0.5f * (low + high) * scale;
    }
    return 0;
}
