/*
 * Keeps a table with one record per row index, filled from an item list by save() and put back by
 * restore(). The constructor saves at once, and restore() does nothing unless that first save
 * succeeded. The table owns its keyword copies but only points at the items, so the list has to
 * outlive the snapshot's use.
 */
#include "TonalisSettings.h"

#include <stdlib.h>
#include <string.h>

#include "TonalisItem.h"
#include "TonalisItemList.h"

TonalisSettings::TonalisSettings(TonalisItemList* list) : mRecords(NULL), mValid(false), mRecordCount(0)
{
    if (list != NULL)
        mValid = save(list);
}

TonalisSettings::~TonalisSettings()
{
    FreeRecords();
}

void TonalisSettings::FreeRecords()
{
    if (mRecords == NULL)
        return;
    for (int i = 0; i < kTonalisSettingsRecords; ++i)
        free(mRecords[i].keyword);
    free(mRecords);
    mRecords = NULL;
}

TonalisSettingsRecord const* TonalisSettings::record(int row) const
{
    if (mRecords == NULL || row < 0 || row >= kTonalisSettingsRecords)
        return NULL;
    return &mRecords[row];
}

bool TonalisSettings::save(TonalisItemList* list)
{
    if (list == NULL || !list->isValid())
        return false;
    FreeRecords();
    mRecordCount = kTonalisSettingsRecords - 1;
    mRecords = (TonalisSettingsRecord*)calloc(kTonalisSettingsRecords, sizeof(TonalisSettingsRecord));
    if (mRecords == NULL)
        return false;
    for (LinkElement_Dual* element = list->first(); element != NULL; element = element->next()) {
        TonalisItem* item = static_cast<TonalisItem*>(element);
        int row = item->getIndex();
        if (row < 0 || row >= kTonalisSettingsRecords)
            continue;
        TonalisSettingsRecord& record = mRecords[row];
        // Two items with the same index share a record: the later one wins, and the earlier
        // keyword copy is freed here so that it does not leak.
        free(record.keyword);
        record.keyword = NULL;
        record.item = item;
        record.value = (UInt32)item->getValue();
        char const* keyword = item->getNthKeyword((int)record.value);
        if (keyword != NULL)
            record.keyword = strdup(keyword);
    }
    return true;
}

bool TonalisSettings::restore(TonalisItemList* list)
{
    if (!mValid || list == NULL || mRecords == NULL)
        return false;
    for (LinkElement_Dual* element = list->first(); element != NULL; element = element->next()) {
        TonalisItem* item = static_cast<TonalisItem*>(element);
        int row = item->getIndex();
        if (row < 0 || row >= kTonalisSettingsRecords)
            continue;
        TonalisSettingsRecord const& record = mRecords[row];
        // The keyword is looked up again because an entry's number may differ by now: one saved as
        // value 3 may come back as 4. An item that was not saved in this row, or had no keyword,
        // keeps its current value.
        if (record.item == item && record.keyword != NULL)
            item->setValue(item->getValueByKeyword(record.keyword));
    }
    return true;
}
