// One of every kind of file that is not a regular file, in a test's folder,
// for the tests that check a path is only ever written over a regular file.
#ifndef NUV_TESTS_NOTREGULARFILES_H
#define NUV_TESTS_NOTREGULARFILES_H

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <string>

struct NotRegularFiles {
    std::string target;   // a regular file holding "keep", which `link` names
    std::string link;     // a symbolic link to `target`
    std::string dangling; // a symbolic link to `nowhere`, which does not exist
    std::string nowhere;
    std::string fifo;
    std::string folder;   // an empty directory
    std::string device;   // a character device
    bool made = false;

    explicit NotRegularFiles(const std::string& dir)
        : target(dir + "/target.plist"), link(dir + "/link.plist"), dangling(dir + "/dangling.plist"),
          nowhere(dir + "/nowhere.plist"), fifo(dir + "/fifo.plist"), folder(dir + "/folder.plist"),
          device(dir + "/null.plist")
    {
        std::ofstream(target) << "keep";
        made = symlink(target.c_str(), link.c_str()) == 0 && symlink(nowhere.c_str(), dangling.c_str()) == 0 &&
               mkfifo(fifo.c_str(), 0600) == 0 && mkdir(folder.c_str(), 0700) == 0;
        // A device node of the test's own where one can be made (as root), so
        // that a fault never replaces the system's /dev/null; a user who
        // cannot make one cannot replace /dev/null either, so that is the
        // node checked then.
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            device = "/dev/null";
    }
    bool OwnDevice() const { return device != "/dev/null"; }
};

#endif
