// Temporary files for the file and stream tests.
#ifndef NUV_TESTS_TEMPFILES_H
#define NUV_TESTS_TEMPFILES_H

#include <Carbon/Files.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Owns one uniquely named directory for the lifetime of the object, and everything written into it
// goes when the object is destroyed.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/nuvfoundXXXXXX";
        char* made = mkdtemp(pattern);
        mPath = made != nullptr ? made : "";
    }
    ~TempDir()
    {
        std::string command = "rm -rf '" + mPath + "'";
        // When no directory was made the path is empty, and the removal command is not run.
        if (!mPath.empty() && std::system(command.c_str()) != 0)
            std::perror("rm");
    }

    std::string Write(std::string const& name, std::string const& bytes) const
    {
        std::string path = mPath + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    // The FSSpec of an entry of this directory.
    FSSpec Spec(std::string const& name) const
    {
        // The path becomes an FSRef, which yields the directory's node ID, which serves as the
        // parent for the FSSpec.
        FSRef dir;
        FSCatalogInfo info;
        FSSpec spec = {};
        FSPathMakeRef(reinterpret_cast<UInt8 const*>(mPath.c_str()), &dir, nullptr);
        FSGetCatalogInfo(&dir, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr);
        Str255 pname;
        // The length goes in the first byte, so a name may have at most 255 bytes.
        pname[0] = static_cast<UInt8>(name.size());
        name.copy(reinterpret_cast<char*>(pname + 1), name.size());
        FSMakeFSSpec(kVolumeRefNum, static_cast<SInt32>(info.nodeID), pname, &spec);
        return spec;
    }

    std::string const& Path() const { return mPath; }

private:
    std::string mPath;
};

#endif
