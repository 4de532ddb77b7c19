// Identity of the TonalisPlugin deliverable: the only values in which the shared
// frame and support code of the three plug-ins differ.
#ifndef NUV_DELIVERABLE_CONFIG_H
#define NUV_DELIVERABLE_CONFIG_H

#define NUV_DELIVERABLE_NAME "TonalisPlugin"
#define NUV_CREATOR_CODE 'NUV1'
#define NUV_BUNDLE_ID_STRING "com.nuv.print.pde.3A0C7710-BDC2-4BD0-B854-D685CBA79F68.Tnls"
#define NUV_NIB_NAME_STRING "Tonalis"
#define NUV_FACTORY_FUNCTION TonalisPluginFactory
#define NUV_PDE_CLASS TonalisPDE
#define NUV_PDE_HEADER "TonalisPDE.h"

#endif
