// Process-wide tables shared by the File and Resource Managers: directory
// ids, FSRef paths, long-name aliases and reference numbers.
#ifndef NUV_CARBON_CARBONFILETABLES_H
#define NUV_CARBON_CARBONFILETABLES_H

#include <Carbon/Files.h>

#include <string>
#include <sys/stat.h>

namespace carbonfiles {

// The absolute path of the entry an FSSpec names; bdNamErr, dirNFErr or
// paramErr when it names none (the entry itself need not exist).
OSErr PathOfSpec(FSSpec const& spec, std::string& path);
// The path an FSRef stands for; paramErr for a forged or empty FSRef.
OSErr PathOfRef(FSRef const& ref, std::string& path);
void MakeRef(std::string const& path, FSRef& ref);
// The FSSpec of an absolute path (the entry need not exist; its directory
// must).
OSErr SpecOfPath(std::string const& path, FSSpec& spec);
// The same, for a canonical path that stat() has just found (exists true):
// its directory is not looked at again.
OSErr SpecOfExistingPath(std::string const& path, FSSpec& spec, bool exists);

// Opens the data fork of the entry looked at through the O_PATH descriptor
// `looked` (whose status is st, reached by path), as FSpOpenDF opens it: a
// folder gives fnfErr, anything else that is not a regular file permErr
// without being opened; the file is opened from the descriptor itself.
OSErr OpenDataForkOfLooked(int looked, struct stat const& st, std::string const& path, SInt8 permission,
                           SInt16& refNum);
// Gives the open descriptor fd a fork reference number (in refNum); fd is
// closed when none is free.
OSErr AdoptFork(int fd, bool writable, SInt16& refNum);
// The FSSpec of the entry an absolute or relative path names, as
// FSPathMakeRef and then FSGetCatalogInfo give it, from one look at the
// entry; the status FSPathMakeRef gives when it names none. With open, the
// entry's data fork is opened from the same look as FSpOpenDF opens the
// FSSpec (its status in openStatus, the look's status when there is none).
// Opened for reading, a regular file named by a canonical path is opened by
// that path once a look has shown what it is; an entry that is not a regular
// file is never opened, on any route.
OSErr SpecOfURLPath(std::string const& path, FSSpec& spec, bool open, SInt8 permission, SInt16& refNum,
                    OSErr& openStatus);

// A reference number not in use by an open fork or resource file.
SInt16 NewRefNum();
void ReleaseRefNum(SInt16 refNum);

}  // namespace carbonfiles

#endif
