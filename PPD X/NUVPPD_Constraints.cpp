// Constraint and requirement lines, and the queries over what they recorded.
#include "NUVPPD.h"

#include <string.h>

#include <new>

#include "PPDStream.h"
#include "PPDXConstraints.h"
#include "PPDXControl.h"
#include "PPDXErrorObj.h"

// Turns constraint and requirement lines into records in one of two forests and answers queries
// from them. Both kinds of line share one grammar, and the `requires` argument picks the forest.
// The queries resolve controls through the keyword index, which Parse() closes for insertion after
// the last line is read. A list obtained from a query goes back through the matching release
// method.
PPDXErrorObj* NUVPPD::ParseUIConstraint(PPDStream& stream, bool requires)
{
    char keyword1[256], token[256], option1[256], keyword2[256], option2[256];
    option1[0] = keyword2[0] = option2[0] = 0;
    stream.SkipWhiteSpace();
    if (!NextToken(stream, keyword1, " \t", true))
        return NULL; // nothing read, nothing recorded
    stream.SkipWhiteSpace();
    if (!NextToken(stream, token, " \t", true))
        return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
    // The leading asterisk tells a keyword from an option. "*Duplex True *MediaType Envelope"
    // fills all four fields, while "*Duplex *MediaType Envelope" leaves option1 empty and takes
    // *MediaType as keyword2 at once.
    if (token[0] == '*') {
        strcpy(keyword2, token);
    } else {
        strcpy(option1, token);
        stream.SkipWhiteSpace();
        if (!NextToken(stream, keyword2, " \t", true))
            keyword2[0] = 0;
    }
    if (keyword2[0] == 0)
        return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
    stream.SkipWhiteSpace();
    // A missing second option is recorded as an empty string and is no error, unlike a missing
    // second keyword.
    if (!NextToken(stream, option2, " \t", true))
        option2[0] = 0;
    PPDXConstraints::Record(requires ? mRequires : mConstraints, keyword1, option1, keyword2, option2);
    return NULL;
}

long NUVPPD::GetConstraintList(void* control, long item, SharedConstraintRec** records)
{
    return CommonGetForestList(static_cast<PPDXControl*>(control), item, records, mConstraints);
}

long NUVPPD::GetRequiresList(void* control, SharedConstraintRec** records)
{
    // Requirements are asked for per control, so the item number is fixed at 0.
    return CommonGetForestList(static_cast<PPDXControl*>(control), 0, records, mRequires);
}

long NUVPPD::CommonGetForestList(PPDXControl* control, long item, SharedConstraintRec** records,
                                 ConstraintForest* forest)
{
    return PPDXConstraints::CommonGetForestList(mKeywordIndex, control, item, records, forest);
}

void NUVPPD::ProcessConstraintList(ItemConstraintList const* list, SharedConstraintRec* records, unsigned long first,
                                   unsigned long count)
{
    PPDXConstraints::ProcessConstraintList(mKeywordIndex, list, records, first, count);
}

void NUVPPD::ReleaseConstraintList(SharedConstraintRec*& records)
{
    PPDXConstraints::ReleaseList(records);
}

void NUVPPD::ReleaseRequiresList(SharedConstraintRec*& records)
{
    PPDXConstraints::ReleaseList(records);
}

long NUVPPD::DumpConstraintMap(FILE* file, ConstraintForest* forest, char* title)
{
    return PPDXConstraints::DumpConstraintMap(file, mKeywordIndex, forest, title);
}
