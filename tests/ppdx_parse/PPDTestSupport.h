// Helpers of the PPD parser tests: PPD text written to a temporary file,
// parsed by the library, and its errors as plain values.
#ifndef PPDX_TEST_SUPPORT_H
#define PPDX_TEST_SUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "NUVPPD.h"
#include "PPDXErrorObj.h"
#include "PPDXErrors.h"

namespace ppdtest {

// The first lines every test PPD starts with.
inline std::string Header(char const* encoding = "ISOLatin1")
{
    // No *PCFileName entry is included, so a test that passes a list of names has to add one.
    return std::string("*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ") + encoding + "\n*LanguageVersion: English\n";
}

// A page "P" with the scroll pane "S" and the roll-downs RZColor and RZNVNotes.
inline std::string Layout()
{
    // The declarations come before the parent lines that use them, which hang S under P and both
    // roll-downs under S; a parent line that names an unknown page is reported as 14.
    return "*%NUVPropPage P/Page: \"True\"\n"
           "*%NUVGroupName S/Pane: \"True\"\n"
           "*%NUVGroupName RZColor/Colour: \"True\"\n"
           "*%NUVGroupName RZNVNotes/Notes: \"True\"\n"
           "*%NUVParent S/P: \"True|Scrollpane\"\n"
           "*%NUVParent RZColor/S: \"True|Rolldown\"\n"
           "*%NUVParent RZNVNotes/S: \"True|Rolldown\"\n";
}

// The file exists as long as the object does; the destructor unlinks it.
class TempFile {
public:
    explicit TempFile(std::string const& bytes)
    {
        char pattern[] = "/tmp/ppdx-test-XXXXXX";
        int fd = mkstemp(pattern);
        mPath = pattern;
        if (fd >= 0) {
            size_t done = 0;
            // write() may take fewer bytes than asked, so the loop goes on from done until the
            // rest is out or a call fails.
            while (done < bytes.size()) {
                ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += (size_t)n;
            }
            close(fd);
        }
    }
    ~TempFile() { unlink(mPath.c_str()); }
    std::string const& Path() const { return mPath; }

private:
    std::string mPath;
};

// The caller owns the result and must release it. The path need not exist.
inline CFURLRef URL(std::string const& path)
{
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                   (CFIndex)path.size(), false);
}

inline CFArrayRef Names(std::vector<char const*> const& names)
{
    std::vector<CFStringRef> strings;
    for (char const* name : names)
        strings.push_back(CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8));
    // The array retains its strings, so the references made above are given up below. An empty
    // vector gives an empty array, which is not the same as NULL: it accepts no name, while NULL
    // turns the check off.
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, (void const**)strings.data(), (CFIndex)strings.size(),
                                     &kCFTypeArrayCallBacks);
    for (CFStringRef s : strings)
        CFRelease(s);
    return array;
}

inline NUVPPD* ParseFile(std::string const& path, _PARSE_OPTIONS_ options = kParseAll, CFArrayRef names = NULL)
{
    CFURLRef url = URL(path);
    NUVPPD* ppd = new NUVPPD(url, options, names);
    // CFRelease() must not be given NULL.
    if (url != NULL)
        CFRelease(url);
    return ppd;
}

inline NUVPPD* ParseText(std::string const& text, _PARSE_OPTIONS_ options = kParseAll, CFArrayRef names = NULL)
{
    // The file is gone when this returns, so the document has to take what it needs while it is
    // constructed. The caller deletes the document.
    TempFile file(text);
    return ParseFile(file.Path(), options, names);
}

struct Error {
    int code;
    bool fatal;
    std::string keyword;
    bool operator==(Error const& o) const { return code == o.code && fatal == o.fatal && keyword == o.keyword; }
};

inline std::vector<Error> Errors(PPDX* ppd)
{
    std::vector<Error> out;
    if (ppd->GetErrors() == NULL)
        return out;
    for (PPDXErrorObj* e = ppd->GetErrors()->First(); e != NULL; e = ppd->GetErrors()->Next())
        out.push_back({e->Code(), e->IsFatal(), e->Keyword() ? e->Keyword() : ""});
    return out;
}

// The errors other than the three a model without pages, groups or controls gets.
inline std::vector<Error> ParseErrors(PPDX* ppd)
{
    std::vector<Error> out;
    for (Error const& e : Errors(ppd))
        if (e.code != 25 && e.code != 26 && e.code != 27)
            out.push_back(e);
    return out;
}

inline std::string Describe(std::vector<Error> const& errors)
{
    std::string out;
    // A fatal 11 on *K becomes 11!(*K) and a 25 without keyword becomes 25(), each followed by a
    // blank that expected strings must include.
    for (Error const& e : errors)
        out += std::to_string(e.code) + (e.fatal ? "!" : "") + "(" + e.keyword + ") ";
    return out;
}

inline std::string UTF8(__CFString const* string)
{
    if (string == NULL)
        return "(null)";
    char buffer[1024];
    // Text of more than 1023 bytes does not fit and is reported as unconvertible too.
    if (!CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return buffer;
}

inline std::string Fixture(char const* name)
{
    return std::string(NUV_FIXTURES_DIR) + "/ppd/" + name;
}

} // namespace ppdtest

#endif
