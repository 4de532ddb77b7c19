// Constraint and requirement lines, and the queries over what they recorded.
#include "NUVPPD.h"

#include <string.h>

#include <new>


#include "PPDStream.h"
#include "PPDXConstraints.h"
#include "PPDXControl.h"
#include "PPDXErrorObj.h"

namespace {

// The words of the rest of a constraint line, up to the first four.
struct ConstraintWords {
    char const* mWord[4];
    size_t mLength[4];
    int mCount;

    // The word, "" past the last.
    std::string_view Word(int which) const
    {
        return which < mCount ? std::string_view(mWord[which], mLength[which]) : std::string_view();
    }
};

// The words split at runs of blanks in one pass: what the tokeniser reads
// from a range without line ends or NULs among those words, and words
// shorter than a token may be (as in the lines the parser hands over). False,
// with nothing read, for any other range; the tokeniser then reads it.
bool SplitConstraintWords(PPDStream& stream, ConstraintWords& words)
{
    char const* const begin = stream.Cursor();
    char const* const end = stream.End();
    if (begin == NULL || end - begin > 255)
        return false;
    char const* p = begin;
    words.mCount = 0;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p == end || words.mCount == 4)
            break;
        char const* const word = p;
        p = PPDX::FindWordEnd(p, end, begin, false);
        // A line end or a NUL among the words read is the tokeniser's to
        // read, by its own rules.
        if (p == word || (p < end && *p != ' ' && *p != '\t'))
            return false;
        words.mWord[words.mCount] = word;
        words.mLength[words.mCount] = (size_t)(p - word);
        ++words.mCount;
    }
    stream.Skip((long)(p - begin));
    return true;
}

} // namespace

PPDXErrorObj* NUVPPD::ParseUIConstraint(PPDStream& stream, bool requires)
{
    char keyword1[256], token[256], option1[256], keyword2[256], option2[256];
    option1[0] = keyword2[0] = option2[0] = 0;
    ConstraintWords words;
    if (SplitConstraintWords(stream, words)) {
        if (words.mCount == 0)
            return NULL; // nothing read, nothing recorded
        if (words.mCount == 1)
            return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
        // A second word that is a keyword has no option before it.
        bool const keywordSecond = words.mWord[1][0] == '*';
        std::string_view const key2 = words.Word(keywordSecond ? 1 : 2);
        if (key2.empty())
            return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
        PPDXConstraints::Record(requires ? mRequires : mConstraints, words.Word(0),
                                keywordSecond ? std::string_view() : words.Word(1), key2,
                                words.Word(keywordSecond ? 2 : 3));
        return NULL;
    }
    stream.SkipWhiteSpace();
    if (!NextToken(stream, keyword1, " \t", true))
        return NULL; // nothing read, nothing recorded
    stream.SkipWhiteSpace();
    if (!NextToken(stream, token, " \t", true))
        return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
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
