/*
 * Four separate name tables serve the parse, each holding one kind of element as an untyped
 * pointer. The Add methods put in only their own kind, which is what makes the casts in the
 * look-ups valid. A table keeps a pointer to the name's text, so that text must neither change nor
 * be freed while its element is listed.
 */
#include "PPDXParseIndex.h"

#include "CString.h"
#include "GroupName.h"
#include "PPDXControl.h"
#include "PPDXGroup.h"
#include "PPDXProperty.h"

PPDXParseIndex::PPDXParseIndex() : mGroups(), mPages(), mControls(), mGroupNames() {}

PPDXParseIndex::~PPDXParseIndex() {}

void PPDXParseIndex::AddGroup(PPDXGroup* group)
{
    if (group != NULL)
        mGroups.Add(group->Keyword(), group);
}

void PPDXParseIndex::AddPage(PPDXProperty* page)
{
    if (page != NULL)
        mPages.Add(page->Keyword(), page);
}

void PPDXParseIndex::AddControl(PPDXControl* control)
{
    if (control != NULL)
        mControls.Add(control->Keyword(), control);
}

void PPDXParseIndex::AddGroupName(GroupName* name)
{
    if (name == NULL || name->mName == NULL)
        return;
    // A name without text compares equal to the empty text.
    char const* text = *name->mName;
    // The literal lasts for the whole run, so the table may keep pointing at it.
    mGroupNames.Add(text != NULL ? text : "", name);
}

void PPDXParseIndex::ClearGroupNames()
{
    mGroupNames.Clear();
}

PPDXGroup* PPDXParseIndex::Group(char const* keyword) const
{
    return static_cast<PPDXGroup*>(mGroups.Find(keyword));
}

PPDXProperty* PPDXParseIndex::Page(char const* keyword) const
{
    return static_cast<PPDXProperty*>(mPages.Find(keyword));
}

PPDXControl* PPDXParseIndex::Control(char const* keyword) const
{
    return static_cast<PPDXControl*>(mControls.Find(keyword));
}

GroupName* PPDXParseIndex::FindGroupName(char const* name) const
{
    return static_cast<GroupName*>(mGroupNames.Find(name));
}
