// A private copy of a built plug-in bundle in a temporary folder, so that a
// test can take resources away without touching the build tree.
#ifndef NUV_TESTS_BUNDLECOPY_H
#define NUV_TESTS_BUNDLECOPY_H

#include <string>

class BundleCopy {
public:
    explicit BundleCopy(const std::string& name);
    ~BundleCopy();

    const std::string& Path() const { return mPath; }
    std::string ResourcePath(const std::string& relative) const;

    // Moves a file of the bundle out of the way and back.
    bool Hide(const std::string& relative);
    bool Unhide(const std::string& relative);

private:
    std::string mDir;
    std::string mPath;
};

#endif
