/*
 * Builds the parts that model constructors take and checks the PostScript that comes out. Names
 * are returned for the caller to release, while bytes, flags and popup items are new heap blocks
 * for the model to take over. TwoPassPostScript asks a control for its length and then for its
 * bytes, and tests compare the result with the text framed by Feature.
 */
#include "ModelTestSupport.h"

#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

__CFString const* MakeName(char const* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
}

unsigned char* PSBytes(std::string const& text)
{
    // malloc(0) may return a non-NULL pointer, but NULL has to mean no PostScript.
    if (text.empty())
        return NULL;
    unsigned char* bytes = (unsigned char*)malloc(text.size());
    memcpy(bytes, text.data(), text.size());
    return bytes;
}

PointerList Flags(std::vector<char const*> const& words)
{
    PointerList list;
    for (char const* word : words)
        list.PushBack(new CString(word));
    return list;
}

_PopupItem* MakeItem(char const* keyword, char const* name, std::string const& ps, bool selected)
{
    _PopupItem* item = new _PopupItem;
    item->mKeyword = keyword ? new CString(keyword) : NULL;
    item->mLocalName = name ? MakeName(name) : NULL;
    item->mPostScript = PSBytes(ps);
    item->mPSLength = (SInt32)ps.size();
    item->mSelected = selected;
    return item;
}

std::string TwoPassPostScript(PPDXControl& control)
{
    long const length = control.PostScript(NULL);
    EXPECT_GE(length, 0);
    if (length <= 0)
        return std::string();
    // Exactly the length asked for, so that a write past it is caught.
    unsigned char* buffer = (unsigned char*)malloc((size_t)length);
    long const written = control.PostScript(buffer);
    EXPECT_EQ(length, written) << "the two passes disagree on the length";
    // Taking the smaller length keeps the read inside the buffer when the passes disagree.
    std::string result((char const*)buffer, (size_t)(written < length ? written : length));
    free(buffer);
    return result;
}

std::string Feature(std::string const& keyword, std::string const& option, std::string const& body)
{
    // An empty body still takes up one line.
    return "%%BeginFeature: " + keyword + " " + option + "\n" + (body.empty() ? std::string("\n") : body) +
           "%%EndFeature\n";
}
