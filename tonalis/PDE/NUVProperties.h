// Keyword tests of the colour pane's own popups.
#ifndef TONALIS_NUVPROPERTIES_H
#define TONALIS_NUVPROPERTIES_H

class PPDXControl;

// Offers static tests only; the private constructor keeps outside code from making instances.
class NUVProperties {
public:
    static bool isColorMode(PPDXControl& control);
    static bool isColorSeparation(PPDXControl& control);
    static bool isBrightness(PPDXControl& control);
    static bool isImageSmoothing(PPDXControl& control);
    static bool isColorSubst(PPDXControl& control);

private:
    NUVProperties();
    // The row is used as a table index unchecked, so pass a row constant.
    static bool HasRowKeyword(PPDXControl& control, int row);
};

#endif
