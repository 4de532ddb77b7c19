// Read-only opens by path that open nothing but a regular file.
#include "RegularFile.h"

#include <MacTypes.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(SYS_openat2) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define NUV_HAVE_OPENAT2 1
#endif

namespace {

// An absolute path with no empty, "." or ".." component and no '/' at its
// end: once it is walked without meeting a symbolic link, it is the path the
// kernel gives for what it names.
bool LooksCanonical(std::string const& path)
{
    size_t const size = path.size();
    if (size < 2 || size >= PATH_MAX || path[0] != '/' || path[size - 1] == '/')
        return false;
    char const* text = path.data();
    if (std::memchr(text, '\0', size) != NULL)
        return false;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] != '/')
            continue;
        // The component after this slash.
        char const* start = text + i + 1;
        size_t left = size - i - 1;
        if (left == 0 || start[0] == '/')
            return false;
        if (start[0] == '.' && (left == 1 || start[1] == '/' || (start[1] == '.' && (left == 2 || start[2] == '/'))))
            return false;
    }
    return true;
}

// The whole of an open regular file (status st) into bytes, at most limit
// bytes: 0 or an errno value, as ReadRegularFile gives them.
template <typename Bytes>
int ReadDescriptor(int fd, struct stat const& st, Bytes& bytes, size_t limit)
{
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit)
        return EFBIG;
    try {
        bytes.reserve(static_cast<size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno != 0 ? errno : EIO;
            if (n == 0)
                return 0;
            // The file may have grown since it was looked at.
            if (static_cast<size_t>(n) > limit - bytes.size())
                return EFBIG;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    } catch (std::bad_alloc const&) {
        return ENOMEM;
    }
}

template <typename Bytes>
int ReadWhole(std::string const& path, Bytes& bytes, size_t limit)
{
    bytes.clear();
    struct stat st;
    int fd = posixfiles::OpenRegularForReading(path, st);
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    int error = ReadDescriptor(fd, st, bytes, limit);
    close(fd);
    if (error != 0)
        Bytes().swap(bytes);
    return error;
}

}  // namespace

namespace posixfiles {

void LinkOfDescriptor(int fd, char (&link)[32])
{
    static char const kPrefix[] = "/proc/self/fd/";
    std::memcpy(link, kPrefix, sizeof(kPrefix) - 1);
    char digits[12];
    int count = 0;
    unsigned value = static_cast<unsigned>(fd);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char* out = link + sizeof(kPrefix) - 1;
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
}

int OpenWithoutLinks(std::string const& path, int flags)
{
#ifdef NUV_HAVE_OPENAT2
    static std::atomic<bool> unsupported(false);
    if (unsupported.load(std::memory_order_relaxed) || !LooksCanonical(path))
        return -1;
    struct open_how how;
    std::memset(&how, 0, sizeof(how));
    how.flags = static_cast<UInt64>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof(how));
    if (fd >= 0)
        return static_cast<int>(fd);
    if (errno == ENOSYS || errno == E2BIG || errno == EPERM)
        unsupported.store(true, std::memory_order_relaxed);
#else
    (void)path;
    (void)flags;
#endif
    return -1;
}

int OpenCanonicalForReading(std::string const& path, struct stat& st)
{
    struct stat looked;
    if (lstat(path.c_str(), &looked) != 0 || !S_ISREG(looked.st_mode))
        return -1;
    int fd = OpenWithoutLinks(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenLooked(int looked, struct stat const& st, std::string const& path, int flags)
{
    char link[32];
    LinkOfDescriptor(looked, link);
    int fd = open(link, flags | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    // No descriptor table to open it from: by the path, only while it still
    // names the file looked at, and without waiting on whatever may have
    // taken its place since.
    struct stat now;
    if (stat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        errno = ENOENT;
        return -1;
    }
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        close(fd);
        errno = ENOENT;
        return -1;
    }
    int mode = fcntl(fd, F_GETFL);
    if (mode != -1)
        fcntl(fd, F_SETFL, mode & ~O_NONBLOCK);
    return fd;
}

int OpenRegularForReading(std::string const& path, struct stat& st)
{
    int fd = OpenCanonicalForReading(path, st);
    if (fd >= 0)
        return fd;
    int looked = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (looked < 0)
        return -1;
    int error = 0;
    if (fstat(looked, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    else if ((fd = OpenLooked(looked, st, path, O_RDONLY)) < 0)
        error = errno;
    close(looked);
    errno = error;
    return error == 0 ? fd : -1;
}

int ReadRegularFile(std::string const& path, std::string& bytes, size_t limit)
{
    return ReadWhole(path, bytes, limit);
}

int ReadRegularFile(std::string const& path, std::vector<unsigned char>& bytes, size_t limit)
{
    return ReadWhole(path, bytes, limit);
}

}  // namespace posixfiles
