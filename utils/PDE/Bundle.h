// Holds a copy of a bundle identifier for the length of a call.
#ifndef NUV_BUNDLE_H
#define NUV_BUNDLE_H

#include <Carbon/Carbon.h>

class Bundle {
public:
    explicit Bundle(CFStringRef identifier);
    ~Bundle();

    CFStringRef GetID() const { return mID; }

private:
    Bundle(const Bundle&);
    Bundle& operator=(const Bundle&);

    CFStringRef mID;
};

#endif
