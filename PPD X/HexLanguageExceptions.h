// The languages whose PPD text is never taken for Mac Roman by the in-place
// conversion, whatever high bytes it holds.
#ifndef PPDX_HEXLANGUAGEEXCEPTIONS_H
#define PPDX_HEXLANGUAGEEXCEPTIONS_H

#include <set>
#include <string>

class HexLanguageExceptions
{
public:
    HexLanguageExceptions();
    virtual ~HexLanguageExceptions();

    bool IsException(std::string language);

private:
    std::set<std::string> mLanguages;
};

#endif
