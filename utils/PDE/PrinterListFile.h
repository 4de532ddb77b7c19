// PrinterListFile: the bundle's "PrinterList.plist", whose "PCFILENAME"
// array lists the PPD file names of the printers the plug-in accepts.
#ifndef NUV_PRINTERLISTFILE_H
#define NUV_PRINTERLISTFILE_H

#include "PropertyListFile.h"

class PrinterListFile : public PropertyListFile {
public:
    // Reads "PrinterList.plist" in the bundle's "Contents" folder; valid only
    // when its root dictionary holds a "PCFILENAME" array.
    PrinterListFile(__CFURL const* contentsFolderURL, CFPropertyListMutabilityOptions options);
    virtual ~PrinterListFile();

    // The "PCFILENAME" array, without an added reference.
    __CFArray const* Get() { return mPCFileNames; }

private:
    __CFArray const* mPCFileNames;
};

#endif
