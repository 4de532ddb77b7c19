/*
 * Gives the process one scratch folder, writes bytes into it as files, and ends the run with a
 * message when a check fails. The folder is made on the first request, its path is kept for later
 * ones, and the exit handler that removes it is registered at that moment. A failed check ends in
 * abort, which runs no exit handlers, so the folder then stays on disk.
 */
#include "FuzzSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "PPDXProcessOptions.h"

void FuzzCheckFailed(char const* condition, char const* file, int line)
{
    fprintf(stderr, "==fuzz== check failed: %s (%s:%d)\n", condition, file, line);
    fflush(stderr);
    abort();
}

namespace {

std::string gScratch;
pid_t gScratchOwner = 0;

void RemoveTree(std::string const& path)
{
    DIR* d = opendir(path.c_str());
    if (d != NULL) {
        while (dirent* e = readdir(d)) {
            if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
                continue;
            std::string child = path + "/" + e->d_name;
            struct stat st;
            // lstat does not follow links, so a link to a folder is unlinked like a file and the
            // removal never leaves this tree.
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                RemoveTree(child);
            else
                unlink(child.c_str());
        }
        closedir(d);
    }
    // rmdir takes only an empty folder, so it has to come after the children are gone.
    rmdir(path.c_str());
}

void RemoveScratch()
{
    // A forked child (none of the targets forks, but libFuzzer's fork mode
    // does) leaves the folder to the process that made it.
    if (!gScratch.empty() && getpid() == gScratchOwner)
        RemoveTree(gScratch);
}

} // namespace

std::string const& FuzzScratchFolder()
{
    if (gScratch.empty()) {
        char const* tmp = getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp != NULL && *tmp ? tmp : "/tmp") + "/nuv-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp replaces the X's in place, so it needs a writable, terminated copy of the
        // pattern.
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == NULL)
            FuzzCheckFailed("mkdtemp of the scratch folder", __FILE__, __LINE__);
        gScratch = buffer.data();
        gScratchOwner = getpid();
        atexit(RemoveScratch);
    }
    return gScratch;
}

std::string FuzzWriteScratchFile(std::string const& name, uint8_t const* data, size_t size)
{
    std::string path = FuzzScratchFolder() + "/" + name;
    // For the name "a/b/c.ppd" the loop makes a and the mkdir after it makes a/b. The mkdir
    // results are ignored because an existing folder is normal; a folder that is really absent
    // makes the open fail.
    std::string::size_type slash = path.rfind('/');
    // Folders below the scratch folder, one level at a time.
    for (std::string::size_type at = FuzzScratchFolder().size() + 1; at < slash; ++at)
        if (path[at] == '/')
            mkdir(path.substr(0, at).c_str(), 0700);
    mkdir(path.substr(0, slash).c_str(), 0700);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::string();
    size_t done = 0;
    while (done < size) {
        // write may take fewer bytes than asked, so the next round goes on from done.
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            return std::string();
        }
        done += (size_t)n;
    }
    close(fd);
    return path;
}

CFURLRef FuzzFileURL(std::string const& path)
{
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                   (CFIndex)path.size(), false);
}

CFArrayRef FuzzAcceptedNames()
{
    CFStringRef names[] = { CFSTR("ARDEX.PPD"), CFSTR("ARDEXC.PPD") };
    return CFArrayCreate(kCFAllocatorDefault, (void const**)names, 2, &kCFTypeArrayCallBacks);
}

void FuzzResetModelState()
{
    PPDXProcessOptions::DisplayOption(kDisplayDefault);
    PPDXProcessOptions::Extensions(kExtensionsAll);
}
