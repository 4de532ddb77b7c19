/*
 * Finds a link's name by walking the inherited list in order and comparing type and both indices.
 */
#include "DeviceLinkList.h"

#include "DeviceLinkItem.h"

DeviceLinkList::DeviceLinkList() : PtrLinkList()
{
}

DeviceLinkList::~DeviceLinkList()
{
}

CFStringRef DeviceLinkList::getDeviceLink(int source, int output, int type)
{
    for (LinkElement_Dual* element = first(); element != NULL; element = element->next()) {
        // The downcast is unchecked, so the list may hold only DeviceLinkItem elements.
        DeviceLinkItem* link = static_cast<DeviceLinkItem*>(element);
        if (link->getType() == type && link->getSourceIndex() == source && link->getOutputIndex() == output)
            return link->getName();
    }
    return NULL;
}
