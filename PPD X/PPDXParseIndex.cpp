#include "PPDXParseIndex.h"

#include "GroupName.h"
#include "PPDXControl.h"
#include "PPDXGroup.h"
#include "PPDXProperty.h"

namespace {

// The first element of a name stays: emplace keeps an existing entry.
template <typename Element>
void AddFirst(std::unordered_map<std::string_view, Element*>& map, char const* keyword, Element* element)
{
    if (element != NULL && keyword != NULL)
        map.emplace(std::string_view(keyword), element);
}

template <typename Element>
Element* Lookup(std::unordered_map<std::string_view, Element*> const& map, char const* keyword)
{
    if (keyword == NULL)
        return NULL;
    auto const found = map.find(std::string_view(keyword));
    return found == map.end() ? NULL : found->second;
}

} // namespace

PPDXParseIndex::PPDXParseIndex() : mGroups(), mPages(), mControls(), mGroupNames() {}

PPDXParseIndex::~PPDXParseIndex() {}

void PPDXParseIndex::AddGroup(PPDXGroup* group)
{
    if (group != NULL)
        AddFirst(mGroups, group->Keyword(), group);
}

void PPDXParseIndex::AddPage(PPDXProperty* page)
{
    if (page != NULL)
        AddFirst(mPages, page->Keyword(), page);
}

void PPDXParseIndex::AddControl(PPDXControl* control)
{
    if (control != NULL)
        AddFirst(mControls, control->Keyword(), control);
}

void PPDXParseIndex::AddGroupName(GroupName* name)
{
    if (name == NULL || name->mName == NULL)
        return;
    // A name without text compares equal to the empty text.
    char const* text = *name->mName;
    AddFirst(mGroupNames, text != NULL ? text : "", name);
}

void PPDXParseIndex::ClearGroupNames()
{
    mGroupNames.clear();
}

PPDXGroup* PPDXParseIndex::Group(char const* keyword) const
{
    return Lookup(mGroups, keyword);
}

PPDXProperty* PPDXParseIndex::Page(char const* keyword) const
{
    return Lookup(mPages, keyword);
}

PPDXControl* PPDXParseIndex::Control(char const* keyword) const
{
    return Lookup(mControls, keyword);
}

GroupName* PPDXParseIndex::FindGroupName(char const* name) const
{
    return Lookup(mGroupNames, name);
}
