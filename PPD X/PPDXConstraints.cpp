/*
 * Stores PPD constraints as string-table indices in a forest and turns them back into control and
 * item records when a choice is queried. Recording interns four texts through the global
 * gConstraintStrings and inserts their indices; a query finds the indices of the control's keyword
 * and option, fetches the matching lists and resolves each stored pair through the same table and
 * the keyword index. Indices mean something only in the table that issued them, so the table
 * current while recording must also be current for queries and for the dump.
 */
#include "PPDXConstraints.h"

#include <string.h>

#include "CStringSoup.h"
#include "ConstraintForest.h"
#include "ItemConstraintList.h"
#include "KeywordTo_PPDControl.h"
#include "PPDXBooleanControl.h"
#include "PPDXPopupControl.h"

void PPDXConstraints::Record(ConstraintForest* forest, char const* keyword1, char const* option1,
                             char const* keyword2, char const* option2)
{
    // A string_view must not be built from a NULL char pointer, so NULL becomes an empty text
    // first.
    Record(forest, std::string_view(keyword1 ? keyword1 : ""), std::string_view(option1 ? option1 : ""),
           std::string_view(keyword2 ? keyword2 : ""), std::string_view(option2 ? option2 : ""));
}

void PPDXConstraints::Record(ConstraintForest* forest, std::string_view keyword1, std::string_view option1,
                             std::string_view keyword2, std::string_view option2)
{
    CStringSoup* table = gConstraintStrings;
    if (forest == NULL || table == NULL)
        return;
    // Separate statements fix the interning order; written as arguments of insert, the four calls
    // could run in any order.
    long const o2 = table->Insert(option2.data(), option2.size());
    long const k2 = table->Insert(keyword2.data(), keyword2.size());
    long const o1 = table->Insert(option1.data(), option1.size());
    long const k1 = table->Insert(keyword1.data(), keyword1.size());
    forest->insert(k1, o1, k2, o2);
}

// Walks to the 1-based item with the popup's own FirstItem and NextItem, so it disturbs any such
// walk already under way. For item 3 the loop runs at positions 2 and 3, two steps past the first
// choice. NULL means there is no such choice or it has no keyword.
static char const* PopupOptionText(PPDXPopupControl* popup, long item)
{
    long const count = popup->ItemCount();
    if (count < 1 || item > count)
        return NULL;
    _PopupItem* chosen = popup->FirstItem();
    for (long position = 2; position <= item && chosen != NULL; ++position)
        chosen = popup->NextItem();
    if (chosen == NULL || chosen->mKeyword == NULL)
        return NULL;
    return *chosen->mKeyword;
}

long PPDXConstraints::CommonGetForestList(KeywordTo_PPDControl* index, PPDXControl* control, long item,
                                          SharedConstraintRec** out, ConstraintForest* forest)
{
    if (out != NULL)
        *out = NULL;
    CStringSoup* table = gConstraintStrings;
    if (control == NULL || index == NULL || forest == NULL || table == NULL)
        return 0;
    char const* keyword = index->Lookup(control);
    if (keyword == NULL)
        return 0;  // a control the index does not know has no constraints
    long const keyId = table->Find(keyword);

    char const* option = "";
    if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control))
        option = PopupOptionText(popup, item);
    else if (dynamic_cast<PPDXBooleanControl*>(control) != NULL)
        option = item != 0 ? "True" : "False";

    ItemConstraintList* specific = NULL;
    if (option != NULL) {
        // A negative index must not reach the forest here: -1 is what the general query below
        // passes, so that list would be counted twice.
        long const optionId = table->Find(option);
        if (optionId >= 0)
            specific = forest->GetConstraintList(keyId, optionId);
    }
    // Asked for even when the choice has no option text, so such a choice can still have records.
    ItemConstraintList* general = forest->GetConstraintList(keyId, -1);

    unsigned long const specificCount = specific ? specific->size() : 0;
    unsigned long const generalCount = general ? general->size() : 0;
    unsigned long const count = specificCount + generalCount;
    if (count > 0 && out != NULL) {
        SharedConstraintRec* records = new SharedConstraintRec[count];
        // Preset because ProcessConstraintList stops at the first missing pair and leaves the
        // remaining records untouched.
        for (unsigned long i = 0; i < count; ++i) {
            records[i].mControl = NULL;
            records[i].mItem = kAnyConstraintItem;
        }
        // The choice's own records come first, then the general ones: with 2 and 3 pairs they fill
        // records 0 to 1 and 2 to 4, and 5 is returned.
        ProcessConstraintList(index, specific, records, 0, specificCount);
        ProcessConstraintList(index, general, records, specificCount, generalCount);
        *out = records;
    }
    delete specific;
    delete general;
    return (long)count;
}

void PPDXConstraints::ProcessConstraintList(KeywordTo_PPDControl* index, ItemConstraintList const* list,
                                            SharedConstraintRec* records, unsigned long first, unsigned long count)
{
    CStringSoup* table = gConstraintStrings;
    if (list == NULL || records == NULL || table == NULL)
        return;
    for (unsigned long i = 0; i < count; ++i) {
        // The list hands out a pair that this loop must delete after use.
        std::pair<long, long>* pair = (*list)[i];
        if (pair == NULL)
            break;
        SharedConstraintRec& record = records[first + i];
        char const* keyword = table->Find(pair->first);
        // A keyword the index does not know leaves a NULL control, yet the record still counts, so
        // readers must test mControl.
        record.mControl = (index != NULL && keyword != NULL) ? index->Lookup(keyword) : NULL;
        record.mItem = kAnyConstraintItem;
        char const* option = table->Find(pair->second);
        // A missing or empty option keeps kAnyConstraintItem, as does one that matches no choice
        // of the control.
        if (option != NULL && option[0] != 0) {
            if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(record.mControl)) {
                // Positions count from 1 like a query's item: among Letter, A4 and Legal, the
                // option A4 gives 2.
                UInt16 position = 0;
                for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem()) {
                    ++position;
                    if (item->mKeyword != NULL && *item->mKeyword == option) {
                        record.mItem = position;
                        break;
                    }
                }
            } else if (dynamic_cast<PPDXBooleanControl*>(record.mControl) != NULL) {
                // The same convention as a query's item: non-zero for True.
                if (strcmp(option, "True") == 0)
                    record.mItem = 1;
                else if (strcmp(option, "False") == 0)
                    record.mItem = 0;
            }
        }
        delete pair;
    }
}

// Takes the pointer by reference to clear the caller's copy, which makes a second call harmless.
void PPDXConstraints::ReleaseList(SharedConstraintRec*& records)
{
    if (records == NULL)
        return;
    delete[] records;
    records = NULL;
}

long PPDXConstraints::DumpConstraintMap(FILE* file, KeywordTo_PPDControl* index, ConstraintForest* forest,
                                        char const* title)
{
    if (index == NULL)
        return 0;
    // Without an output file the call only reports the index size.
    if (file == NULL)
        return (long)index->size();
    CStringSoup* table = gConstraintStrings;
    fprintf(file, "--- %s ---\n", title ? title : "");
    for (unsigned long e = 0; e < index->size(); ++e) {
        KeywordControlEntry const* entry = (*index)[e];
        char const* keyword = entry->mKeyword ? entry->mKeyword : "";
        fprintf(file, "%s = %p\n", keyword, (void*)entry->mControl);
        if (table == NULL || forest == NULL)
            continue;
        long const keyId = table->Find(keyword);
        // Tries every string in the table as an option, keywords included, so 10 index entries and
        // 50 strings print 500 lookup lines. The general lists, queried with -1 elsewhere, are not
        // asked for.
        for (long j = 0; j < table->size(); ++j) {
            fprintf(file, "GetConstraintList: %s(%ld), %s(%ld)\n", keyword, keyId, table->Find(j), j);
            ItemConstraintList* list = forest->GetConstraintList(keyId, j);
            if (list == NULL)
                continue;
            for (unsigned long p = 0; p < list->size(); ++p) {
                std::pair<long, long>* pair = (*list)[p];
                char const* otherKey = table->Find(pair->first);
                char const* otherOption = table->Find(pair->second);
                fprintf(file, "*UIConstraints: %s %s %s %s\n", keyword, table->Find(j),
                        otherKey ? otherKey : "", otherOption ? otherOption : "");
                delete pair;
            }
            delete list;
        }
    }
    return (long)index->size();
}
