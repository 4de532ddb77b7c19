/*
 * Answers whether a language name is in a fixed set. The match is exact, so "ChineseTrad" needs
 * its own entry beside "Chinese".
 */
#include "HexLanguageExceptions.h"

HexLanguageExceptions::HexLanguageExceptions()
    : mLanguages{"Japanese", "ChineseTrad", "ChineseSimp", "Chinese", "Korean",   "Czech",
                 "Russian",  "Bulg",        "Estonian",    "Greek",   "Hungarian", "Latvian",
                 "Lithuanian", "Polish",    "Romanian",    "Slovak",  "Slovenian"}
{
}

HexLanguageExceptions::~HexLanguageExceptions()
{
}

bool HexLanguageExceptions::IsException(std::string language)
{
    return mLanguages.count(language) != 0;
}
