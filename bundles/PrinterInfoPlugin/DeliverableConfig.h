// Identity of the PrinterInfoPlugin deliverable: the only values in which the shared
// frame and support code of the three plug-ins differ.
#ifndef NUV_DELIVERABLE_CONFIG_H
#define NUV_DELIVERABLE_CONFIG_H

#define NUV_DELIVERABLE_NAME "PrinterInfoPlugin"
#define NUV_CREATOR_CODE 'NUV2'
#define NUV_BUNDLE_ID_STRING "com.nuv.print.pde.2780E51E-9947-4401-B205-DFF75652DD75.PInf"
#define NUV_NIB_NAME_STRING "PDEProject"
#define NUV_FACTORY_FUNCTION PrinterInfoPluginFactory
#define NUV_PDE_CLASS ProjectPDE
#define NUV_PDE_HEADER "ProjectPDE.h"

// This deliverable slides the print dialog up the screen before its pane
// is shown.
#define NUV_FRAME_OPEN_STEP(pde) ProjectPDE::SlideDialog(pde)

#endif
