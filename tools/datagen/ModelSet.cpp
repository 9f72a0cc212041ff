/*
 * Writes the generated model set to disk and measures its scenery heights. writeModelSet creates
 * the catalog directory, then goes through each relative path and scene from buildModelSet. For
 * each one it saves the 3DS file and, only when the scene has clips or masks, a text side file
 * beside it. sceneryLift rebuilds the same set and scans the matching scene's vertices.
 */
#include "ModelSet.h"

#include "ModelCatalog.h"
#include "ThreeDsWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

void writeText(const std::string& path, const std::string& text)
{
    // The stream state is tested after the write, so a failed open and a failed write both throw.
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
        // Each clip becomes one line, "start end duration". %g drops trailing zeros, so start 0,
        // end 24 and duration 1.5 give "0 24 1.5".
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

void writeModelSet(const std::string& gameDir)
{
    const std::filesystem::path root(gameDir);
    std::filesystem::create_directories(root / kModelCatalogDir);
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
        // A scene matches on either its name inside the catalog directory or its full relative
        // path.
        if (relative != kModelCatalogDir + modelFile && relative != modelFile)
            continue;
        float low = 0, high = 0;
        bool first = true;
        for (const ModelMesh& mesh : scene.meshes)
            for (const Vec3& v : mesh.vertices) {
                // The first vertex seeds both bounds. With no vertices at all, both stay 0 and the
                // lift is 0.
                low = first ? v.z : std::min(low, v.z);
                high = first ? v.z : std::max(high, v.z);
                first = false;
            }
        // The result is the z midpoint times scale. For example, z from 0 to 4 at scale 0.08 gives
        // 2 * 0.08 = 0.16.
        return 0.5f * (low + high) * scale;
    }
    return 0;
}
