/*
 * Copies a built bundle into its own temporary folder and lets tests rename files inside that
 * copy, so a resource can vanish and return while the build output stays intact.
 */
#include "BundleCopy.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>

namespace fs = std::filesystem;

BundleCopy::BundleCopy(const std::string& name)
{
    char pattern[] = "/tmp/nuv-bundle-XXXXXX";
    char* dir = mkdtemp(pattern);
    mDir = dir != NULL ? dir : "/tmp";
    mPath = mDir + "/" + name + ".plugin";
    fs::copy(std::string(NUV_BUILD_DIR) + "/bundles/" + name + ".plugin", mPath, fs::copy_options::recursive);
}

BundleCopy::~BundleCopy()
{
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(mDir, ignored);
}

std::string BundleCopy::ResourcePath(const std::string& relative) const
{
    return mPath + "/Contents/" + relative;
}

bool BundleCopy::Hide(const std::string& relative)
{
    std::string path = ResourcePath(relative);
    return rename(path.c_str(), (path + ".hidden").c_str()) == 0;
}

bool BundleCopy::Unhide(const std::string& relative)
{
    std::string path = ResourcePath(relative);
    return rename((path + ".hidden").c_str(), path.c_str()) == 0;
}
