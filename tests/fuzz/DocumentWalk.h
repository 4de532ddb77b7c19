// The walk of a PPD document shared by the fuzz targets that build one.
#ifndef NUV_FUZZ_DOCUMENT_WALK_H
#define NUV_FUZZ_DOCUMENT_WALK_H

#include <string>

class NUVPPD;

// Walks the document under each display option (pages, their scroll panes and
// roll-downs with their controls, the groups, the controls of each kind, the
// shortcuts), asks every control for its PostScript in two passes and every
// constraint and requirement query, and checks what the lists count against
// what they walk. Leaves the display option as it found it.
void FuzzWalkDocument(NUVPPD& document);

// Every control back to its default value, each one's PostScript checked in
// two passes.
void FuzzResetToDefaults(NUVPPD& document);

// A description of the document's layout and values, one line per element,
// seen with every element shown, so that two documents compare as text.
// Secret job notes, which a saved state never keeps, are left out of it.
std::string FuzzDescribeDocument(NUVPPD& document);

// Stops the run when two descriptions differ, with the first lines that do.
void FuzzCheckSameDocument(std::string const& expected, std::string const& actual, char const* what);

#endif
