// The in-memory snapshot of an item list's values that the expert sheet
// takes when it opens and puts back when the user cancels. Each value is
// kept by the keyword of its entry, so the same entry is selected again
// even when the entries have moved.
#ifndef TONALIS_TONALISSETTINGS_H
#define TONALIS_TONALISSETTINGS_H

#include <MacTypes.h>

class TonalisItem;
class TonalisItemList;

enum { kTonalisSettingsRecords = 19 };

struct TonalisSettingsRecord {
    TonalisItem* item;  // not owned
    UInt32 value;
    char* keyword;      // owned copy of the value's keyword, or NULL
};

class TonalisSettings {
public:
    explicit TonalisSettings(TonalisItemList* list);
    ~TonalisSettings();

    bool save(TonalisItemList* list);
    bool restore(TonalisItemList* list);

    bool isValid() const { return mValid; }
    UInt32 recordCount() const { return mRecordCount; }
    TonalisSettingsRecord const* record(int row) const;

private:
    TonalisSettings(TonalisSettings const&);
    TonalisSettings& operator=(TonalisSettings const&);

    void FreeRecords();

    TonalisSettingsRecord* mRecords;
    bool mValid;
    UInt32 mRecordCount;
};

#endif
