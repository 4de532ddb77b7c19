// Opening and reading files by path for reading only, shared by every part
// of the platform that reads a file it is given the path of (the File and
// Resource Managers, CFURL resources, bundles, NIBs, pictures, saved print
// settings). The rule on every route: the entry is looked at first and only
// a regular file is opened. Opening a FIFO releases a writer waiting on it
// (or waits for one), opening a device acts on it: neither is ever opened.
#ifndef NUV_POSIX_REGULARFILE_H
#define NUV_POSIX_REGULARFILE_H

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace posixfiles {

// The name under /proc of an open descriptor (fd >= 0).
void LinkOfDescriptor(int fd, char (&link)[32]);

// A descriptor (opened with `flags`) of a path that looks canonical (absolute,
// no empty, "." or ".." component, no '/' at its end), opened without
// following any symbolic link: when it opens, the path is canonical as it
// stands. -1 otherwise (a link on the way, no such entry, an entry that
// cannot be opened so, or no way to forbid links): the caller then takes
// the long way, which gives every failure its own answer.
int OpenWithoutLinks(std::string const& path, int flags);

// A descriptor reading the regular file a canonical path names, by
// OpenWithoutLinks, with its status in st; -1 otherwise, and the caller
// takes the long way. The entry is looked at first (lstat) and only a
// regular file is opened, without waiting; the descriptor must then be the
// very file looked at, or it is closed again unread.
int OpenCanonicalForReading(std::string const& path, struct stat& st);

// Opens for reading or writing (flags) the regular file looked at through
// the O_PATH descriptor `looked` (whose status is st), as that descriptor
// names it: what is opened is what was looked at, even when the path has
// changed since. -1 with errno set when it cannot be opened.
int OpenLooked(int looked, struct stat const& st, std::string const& path, int flags);

// A descriptor reading the regular file the path names (through symbolic
// links too), its status in st: OpenCanonicalForReading, else a look
// through an O_PATH descriptor and OpenLooked. -1 with errno set otherwise:
// the look's or the open's own error, EISDIR for a folder and ENODEV for
// anything else that is not a regular file (a FIFO, a device, a socket),
// which is not opened.
int OpenRegularForReading(std::string const& path, struct stat& st);

// The whole of the regular file the path names, opened by
// OpenRegularForReading, into bytes. 0, or an errno value: the open's (as
// above), EFBIG for a file of more than `limit` bytes, ENOMEM when there is
// no memory for the bytes, or the read's own error. bytes is left empty on
// failure.
int ReadRegularFile(std::string const& path, std::string& bytes, size_t limit);
int ReadRegularFile(std::string const& path, std::vector<unsigned char>& bytes, size_t limit);

}  // namespace posixfiles

#endif
