// PropertyListFile: an XML property-list file, read at construction and
// written whole by Save.
#ifndef NUV_PROPERTYLISTFILE_H
#define NUV_PROPERTYLISTFILE_H

#include <Carbon/Carbon.h>

class PropertyListFile {
public:
    // The file at the absolute form of the URL.
    PropertyListFile(__CFURL const* fileURL, bool flag, CFPropertyListMutabilityOptions options);
    // The file with the name in the folder.
    PropertyListFile(__CFURL const* folderURL, __CFString const* fileName, bool flag, CFPropertyListMutabilityOptions options);
    // The file at $HOME followed by the path. Without a usable HOME there is
    // no file: the object is not valid and reads nothing.
    PropertyListFile(char const* pathBelowHome, bool flag, CFPropertyListMutabilityOptions options);
    virtual ~PropertyListFile();

    // Reads the file's bytes (the error field takes the read's status) and,
    // when that worked, parses them; true when the file was read.
    bool CreatePropertyListFromFile(__CFURL const* fileURL, CFPropertyListMutabilityOptions options);

    // The property list read, without an added reference; NULL when the file
    // was missing or not a property list.
    CFPropertyListRef Get() { return mPropertyList; }
    // The same when it is an array, else NULL.
    __CFArray const* GetAsArray();

    bool Valid() { return mValid; }
    OSStatus GetError() const { return mError; }

    // Replaces the file with the XML form of the property list. The bytes go
    // to a new file beside it that is then renamed over it, so a failed or
    // interrupted write leaves the old file whole.
    bool Save(__CFArray* propertyList);

protected:
    // Creates the folders above the file that do not exist yet.
    bool CreateParentFolders();

    __CFURL const* mFileURL;
    __CFData const* mXMLData;
    CFPropertyListRef mPropertyList;
    bool mFlag;
    bool mValid;
    SInt32 mError;

private:
    PropertyListFile(PropertyListFile const&);
    PropertyListFile& operator=(PropertyListFile const&);

    void Read(CFPropertyListMutabilityOptions options);
};

#endif
