// The base of the colour item lists: an owning list of TonalisItem objects
// with keyword and name look-ups and a settings snapshot.
#ifndef TONALIS_TONALISITEMLIST_H
#define TONALIS_TONALISITEMLIST_H

#include "PtrLinkList.h"

class TonalisItem;
class TonalisSettings;

class TonalisItemList : public PtrLinkList {
public:
    TonalisItemList();
    virtual ~TonalisItemList();

    virtual void dumpEntireList(char* text);
    virtual TonalisItem* findByItemName(char const* name);
    virtual TonalisItem* findByKeyword(char const* keyword);
    virtual bool featureIsAvailable(char const* keyword);
    virtual unsigned long getTonalisErr() = 0;
    virtual bool setToDefaults() = 0;
    virtual bool isValid();
    virtual char const* Keyword(char const* keyword);

    // Replaces the snapshot by a new one of this list; false (and no
    // snapshot) when it could not be taken.
    bool saveSettings();
    // Puts the snapshot back; false without one.
    bool restoreSettings();

    TonalisItem* firstItem() const;
    static TonalisItem* nextItem(TonalisItem* item);

protected:
    // Deletes every item and the snapshot that refers to them.
    void deleteAllItems();

    bool mListValid;
    TonalisSettings* mSettings;
};

#endif
