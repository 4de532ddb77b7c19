// Identity of the ImageShiftPlugin deliverable: the only values in which the shared
// frame and support code of the three plug-ins differ.
#ifndef NUV_DELIVERABLE_CONFIG_H
#define NUV_DELIVERABLE_CONFIG_H

#define NUV_DELIVERABLE_NAME "ImageShiftPlugin"
#define NUV_CREATOR_CODE 'NUV1'
#define NUV_BUNDLE_ID_STRING "com.nuv.print.pde.373AEF4F-484E-4AAB-9F7E-F97ECF0A8CD2.ImSh"
#define NUV_NIB_NAME_STRING "ImageShift"
#define NUV_FACTORY_FUNCTION ImageShiftPluginFactory
#define NUV_PDE_CLASS ImageShiftPDE
#define NUV_PDE_HEADER "ImageShiftPDE.h"

#endif
