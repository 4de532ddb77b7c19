// Umbrella header of the substitute Carbon platform.
#ifndef NUV_CARBON_CARBON_H
#define NUV_CARBON_CARBON_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/MacMemory.h>
#include <Carbon/Collections.h>
#include <Carbon/Files.h>
#include <Carbon/Resources.h>
#include <Carbon/TextEncodingConverter.h>
#include <Carbon/TextCommon.h>
#include <Carbon/Gestalt.h>
#include <Carbon/Scrap.h>
#include <Carbon/QuickDraw.h>
#include <Carbon/Windows.h>
#include <Carbon/Controls.h>
#include <Carbon/Menus.h>
#include <Carbon/CarbonEvents.h>
#include <Carbon/IBCarbonRuntime.h>
#include <Carbon/Dialogs.h>
#include <Carbon/Appearance.h>
#include <Carbon/CoreGraphics.h>
#include <Carbon/QuickTime.h>
#include <Carbon/PMCore.h>
#include <Carbon/PDEPluginInterface.h>
#include <Carbon/Sound.h>

#endif
