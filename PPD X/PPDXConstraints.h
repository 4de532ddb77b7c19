// The bodies of the document's constraint operations: recording one
// constraint line and answering the queries for one control choice. The
// document keeps the index and the forests and calls these with them; a
// document rebuilt from a saved state passes none and gets no records.
#ifndef PPDX_CONSTRAINTS_H
#define PPDX_CONSTRAINTS_H

#include <stdio.h>

#include <string_view>

#include "SharedConstraintRec.h"

class ConstraintForest;
class ItemConstraintList;
class KeywordTo_PPDControl;

class PPDXConstraints {
public:
    // Interns O2, K2, O1, K1 (in that order) in the current string table and
    // records the pair (K2, O2) under key K1 and option O1. Nothing without a
    // forest or a current table. NULL options count as empty.
    static void Record(ConstraintForest* forest, char const* keyword1, char const* option1, char const* keyword2,
                       char const* option2);
    // The same for texts given with their lengths (no NUL among them).
    static void Record(ConstraintForest* forest, std::string_view keyword1, std::string_view option1,
                       std::string_view keyword2, std::string_view option2);

    // The records for one control choice (item: the 1-based popup item, or
    // for a Boolean non-zero for True); their number. With a non-NULL `out`,
    // a new array (release with ReleaseList) or NULL when there are none.
    static long CommonGetForestList(KeywordTo_PPDControl* index, PPDXControl* control, long item,
                                    SharedConstraintRec** out, ConstraintForest* forest);

    // Turns `count` pairs of `list` into records from records[first] on.
    static void ProcessConstraintList(KeywordTo_PPDControl* index, ItemConstraintList const* list,
                                      SharedConstraintRec* records, unsigned long first, unsigned long count);

    static void ReleaseList(SharedConstraintRec*& records);

    // Diagnostic listing of the index and of what the forest holds for each
    // keyword; the number of index entries.
    static long DumpConstraintMap(FILE* file, KeywordTo_PPDControl* index, ConstraintForest* forest,
                                  char const* title);
};

#endif
