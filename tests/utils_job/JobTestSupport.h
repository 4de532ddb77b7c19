// Helpers of the job-ticket tests: the image-shift bundle registered under
// the identity these tests link, print sessions on a PPD, predictable
// temporary names, and small file and CF utilities.
#ifndef NUV_TESTS_JOBTESTSUPPORT_H
#define NUV_TESTS_JOBTESTSUPPORT_H

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DeliverableIdentity.h"
#include "NUVJobTicket.h"

namespace jobtest {

// Owns one CF reference for the length of a test.
class CFHolder {
public:
    explicit CFHolder(CFTypeRef cf = NULL) : mCF(cf) {}
    ~CFHolder() { reset(NULL); }
    CFHolder(CFHolder const&) = delete;
    CFHolder& operator=(CFHolder const&) = delete;
    void reset(CFTypeRef cf)
    {
        if (mCF != NULL)
            CFRelease(mCF);
        mCF = cf;
    }
    CFTypeRef get() const { return mCF; }
    template <class T> T as() const { return (T)mCF; }

private:
    CFTypeRef mCF;
};

inline std::string ToUTF8(CFStringRef s)
{
    if (s == NULL)
        return "(null)";
    char buffer[2048];
    if (!CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return buffer;
}

// The built image-shift bundle, registered once so that the identity's
// bundle identifier finds it.
inline CFBundleRef ImageShiftBundle()
{
    static CFBundleRef bundle = [] {
        std::string path = std::string(NUV_BUILD_DIR) + "/bundles/ImageShiftPlugin.plugin";
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                               (CFIndex)path.size(), true);
        CFBundleRef made = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        return made;
    }();
    return bundle;
}

// The largest vendor PPD among the fixtures: the deliberately broken ones and
// the small encoding samples do not count.
inline std::string LargestFixturePPD()
{
    std::string folder = std::string(NUV_FIXTURES_DIR) + "/ppd";
    std::string best;
    off_t bestSize = -1;
    DIR* dir = opendir(folder.c_str());
    if (dir == NULL)
        return best;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() < 5 || (name.substr(name.size() - 4) != ".ppd" && name.substr(name.size() - 4) != ".PPD"))
            continue;
        if (name.compare(0, 7, "Broken_") == 0 || name.compare(0, 9, "Encoding_") == 0)
            continue;
        struct stat info;
        std::string path = folder + "/" + name;
        if (stat(path.c_str(), &info) == 0 && info.st_size > bestSize) {
            bestSize = info.st_size;
            best = path;
        }
    }
    closedir(dir);
    return best;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

inline bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A private folder below /tmp, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/nuv-job-XXXXXX";
        char* made = mkdtemp(pattern);
        mPath = made != NULL ? made : "";
    }
    ~TempFolder()
    {
        if (!mPath.empty())
            system(("rm -rf '" + mPath + "'").c_str());
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// A print session for a printer on the PPD; released with the object.
class Session {
public:
    explicit Session(const std::string& ppdPath, const char* printer = "Ardex 9500")
    {
        mStatus = HarnessCreatePrintSession(printer, ppdPath.empty() ? NULL : ppdPath.c_str(), "ipp://127.0.0.1/queue",
                                            kPMPortrait, &mSession);
    }
    ~Session()
    {
        if (mSession != NULL)
            PMRelease(mSession);
    }
    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;

    PMPrintSession Get() const { return mSession; }
    OSStatus Status() const { return mStatus; }

    PMTicketRef PrintSettings() const
    {
        PMTicketRef ticket = NULL;
        HarnessGetPrintSettingsTicket(mSession, &ticket);
        return ticket;
    }
    // The string item under the key, or "" when there is none.
    std::string StringItem(CFStringRef key) const
    {
        CFStringRef value = NULL;
        if (PMTicketGetCFString(PrintSettings(), kPMTopLevel, kPMTopLevel, key, &value) != noErr)
            return "";
        return ToUTF8(value);
    }
    bool HasItem(CFStringRef key) const
    {
        Boolean contains = false;
        PMTicketContainsItem(PrintSettings(), kPMTopLevel, kPMTopLevel, key, &contains);
        return contains;
    }

private:
    PMPrintSession mSession = NULL;
    OSStatus mStatus = noErr;
};

inline std::string PSDataKey()
{
    return "NUV.PSData." + ToUTF8(GetBundleID());
}

// The names CreateRandomFileName draws after the seed, the seed set again
// afterwards so that the code under test draws the same ones.
inline std::vector<std::string> DrawNames(SInt32 seed, int count)
{
    std::vector<std::string> names;
    char prefix[] = kPSDataFilePrefix;
    NUVSetRandomSeed(seed);
    for (int i = 0; i < count; ++i) {
        char buffer[64] = {0};
        CFStringRef name = CreateRandomFileName(prefix, buffer);
        if (name != NULL)
            CFRelease(name);
        names.push_back(buffer);
    }
    NUVSetRandomSeed(seed);
    return names;
}

// A seed whose first `count` names are all free now, set as the current seed.
inline SInt32 FreeSeed(int count, std::vector<std::string>& names)
{
    static SInt32 next = 1000 + (SInt32)getpid() % 50000;
    for (int tries = 0; tries < 1000; ++tries) {
        SInt32 seed = next++;
        names = DrawNames(seed, count);
        bool free = true;
        for (const std::string& name : names)
            free = free && !Exists(name);
        if (free)
            return seed;
    }
    names.clear();
    return 0;
}

}

#endif
