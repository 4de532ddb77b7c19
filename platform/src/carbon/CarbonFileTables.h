// Process-wide tables shared by the File and Resource Managers: directory
// ids, FSRef paths, long-name aliases and reference numbers.
#ifndef NUV_CARBON_CARBONFILETABLES_H
#define NUV_CARBON_CARBONFILETABLES_H

#include <Carbon/Files.h>

#include <string>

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

// A reference number not in use by an open fork or resource file.
SInt16 NewRefNum();
void ReleaseRefNum(SInt16 refNum);

}  // namespace carbonfiles

#endif
