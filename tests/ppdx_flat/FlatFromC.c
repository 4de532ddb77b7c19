/* The flat interface as a C caller sees it: the header compiles as C and the
 * functions link under their bare names. */
#include "PPDXFlatInterface.h"

#include "FlatFromC.h"

long CountControlsFromC(PPDXControls* controls, long* popups)
{
    CNTL_TYPE type = 0;
    long count = 0;
    *popups = 0;
    for (PPDXControl* control = GetFirst(controls, &type); control != NULL; control = GetNext(controls, &type)) {
        ++count;
        if (type == 4)
            ++*popups;
    }
    return count;
}

long CountItemsFromC(PPDXPopupControl* popup)
{
    FlatPopupItem item;
    long count = 0;
    Boolean more;
    for (more = FirstItem(popup, &item); more; more = NextItem(popup, &item))
        ++count;
    return count;
}
