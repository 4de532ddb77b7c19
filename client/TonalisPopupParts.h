// The parts of one server-fed popup, made from a colour-defaults container:
// its keyword (the server keyword followed by "Bidi"), its name in the
// system encoding, its items and its default.
#ifndef CORVANTA_TONALISPOPUPPARTS_H
#define CORVANTA_TONALISPOPUPPARTS_H

#include "PointerList.h"

class CString;
class KeywordContainer;

struct TonalisPopupParts {
    char keyword[256];
    char name[256];
    PointerList items;      // _PopupItem*, handed over to the document
    CString* defaultKeyword;

    TonalisPopupParts();
    // Deletes what was not handed over.
    ~TonalisPopupParts();
    // False (nothing made) for a keyword too long to carry "Bidi" in 255 characters.
    bool Make(KeywordContainer* container);

private:
    TonalisPopupParts(const TonalisPopupParts&);
    TonalisPopupParts& operator=(const TonalisPopupParts&);
};

#endif
