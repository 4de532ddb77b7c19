/*
 * Keeps both options in plain statics; the setters store whatever value they are given, unchecked.
 */
#include "PPDXProcessOptions.h"

// Both initializers are constants, so neither value depends on the order of static construction.
thread_local _DISPLAY_OPTIONS_ PPDXProcessOptions::sDisplayOptions = kDisplayDefault;
_EXTENSIONS_SUPPORT_ PPDXProcessOptions::sExtensionsSupport = kExtensionsAll;

_DISPLAY_OPTIONS_ PPDXProcessOptions::DisplayOption()
{
    return sDisplayOptions;
}

void PPDXProcessOptions::DisplayOption(_DISPLAY_OPTIONS_ option)
{
    sDisplayOptions = option;
}

_EXTENSIONS_SUPPORT_ PPDXProcessOptions::Extensions()
{
    return sExtensionsSupport;
}

void PPDXProcessOptions::Extensions(_EXTENSIONS_SUPPORT_ level)
{
    sExtensionsSupport = level;
}
