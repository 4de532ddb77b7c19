/* Walks written in C over the flat interface, for the C++ tests to compare. */
#ifndef PPDX_FLAT_FROM_C_H
#define PPDX_FLAT_FROM_C_H

#include "PPDXFlatInterface.h"

NUV_EXTERN_C_BEGIN

/* Every control GetFirst/GetNext return, and how many of them are popups. */
long CountControlsFromC(PPDXControls* controls, long* popups);
/* The choices FirstItem/NextItem report. */
long CountItemsFromC(PPDXPopupControl* popup);

NUV_EXTERN_C_END

#endif
